#pragma once
// The test output: the mapper's output in the tests of the program, in place of the real
// ones. It records every call and answers result codes that a test scripts, so that the
// program's reporting of every code can be exercised.

#include "interceptor.h"
#include "mmsystem.h"

#include <functional>
#include <vector>

namespace winmm::test {

using winmm::Call;

// A call as it returned.
struct Record : CallInfo {
    MMRESULT result;
};

// While a TestOutput lives, opening MIDI_MAPPER opens an output that takes every message
// instead of the synthesizer or the sequencer. Handles are checked as for any output: a zero,
// closed or unknown handle gives MMSYSERR_INVALHANDLE unless a result is scripted for that
// call. At most one lives at a time.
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
