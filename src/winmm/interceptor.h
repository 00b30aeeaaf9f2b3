#pragma once
// A hook into every call of the service, through which the test output answers scripted
// results and records the calls.

#include "mmsystem.h"

#include <optional>

namespace winmm {

enum class Call { Open, SetVolume, ShortMsg, Reset, Close };

struct CallInfo {
    Call call;
    HMIDIOUT handle;     // the handle passed in; for Open, the handle written (zero on failure)
    DWORD value;         // Open: device id; SetVolume: volume; ShortMsg: message word; else 0
    DWORD_PTR callback;  // Open only
    DWORD_PTR instance;  // Open only
    DWORD flags;         // Open only
};

class CallInterceptor {
public:
    virtual ~CallInterceptor() = default;
    // A result that answers this call in place of the service.
    virtual std::optional<MMRESULT> scriptedResult(Call call) = 0;
    // Runs as the call returns, outside the service's locks.
    virtual void completed(const CallInfo& call, MMRESULT result) = 0;
};

}  // namespace winmm
