#pragma once
// The test output: the MIDI service's five calls stood in for, in the tests of the program. It
// records every call and answers result codes that a test scripts, so that the program's
// reporting of every code can be exercised. Linked in place of the service.

#include "mmsystem.h"

#include <functional>
#include <vector>

namespace winmm::test {

enum class Call { Open, SetVolume, ShortMsg, Reset, Close };

// A call as it returned.
struct Record {
    Call call;
    HMIDIOUT handle;     // the handle passed in; for Open, the handle written (zero on failure)
    DWORD value;         // Open: device id; SetVolume: volume; ShortMsg: message word; else 0
    DWORD_PTR callback;  // Open only
    DWORD_PTR instance;  // Open only
    DWORD flags;         // Open only
    MMRESULT result;
};

// While a TestOutput lives, opening MIDI_MAPPER opens an output that takes every message.
// Handles are checked as the service checks them: a zero, closed or unknown handle gives
// MMSYSERR_INVALHANDLE unless a result is scripted for that call. At most one lives at a time;
// without one, every open answers MIDIERR_NODEVICE.
class TestOutput {
public:
    TestOutput();
    ~TestOutput();
    TestOutput(const TestOutput&) = delete;
    TestOutput& operator=(const TestOutput&) = delete;

    // The next calls of this kind answer these codes, in order, whatever the handle; after
    // them the calls behave normally again. A scripted failing Open writes a zero handle.
    void script(Call call, std::vector<MMRESULT> results);
    // Runs inside every call, just before the call returns, with the call's record.
    void onCall(std::function<void(const Record&)> hook);
    std::vector<Record> records() const;
    void clearRecords();
};

}  // namespace winmm::test
