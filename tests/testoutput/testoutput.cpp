/*
 * The five midiOut functions each pack their arguments into a Record and pass it to answer(), with
 * a body that works out the normal result. While holding stateMutex, answer() takes a scripted
 * code or runs the body, settles the handle, stores the record and copies the hook; the hook
 * itself runs after the lock is gone. All of this works on one shared State, which a TestOutput
 * creates in its constructor and drops in its destructor.
 */
#include "testoutput.h"

#include "handletable.h"

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace winmm::test {
namespace {

// Carries no data: a handle is open simply because the table holds an entry for it.
struct OpenHandle {};

// What the living TestOutput holds; calls made while none lives find no device.
struct State {
    std::mutex mutex;
    // One queue for each kind of call, used up from the front; an empty queue means normal
    // behaviour.
    std::map<Call, std::deque<MMRESULT>> scripts;
    std::function<void(const Record&)> hook;
    std::vector<Record> records;
    HandleTable<OpenHandle> handles;
};

// Kept outside State because it guards the pointer too, which changes as a TestOutput comes and
// goes.
std::mutex stateMutex;
std::unique_ptr<State> state;

// Answers a call: a scripted result, else body's; records it and runs the hook.
template <typename Body>
MMRESULT answer(Record record, HMIDIOUT* written, Body body)
{
    // A copy, called only once the lock is released, so that a hook may itself make midiOut calls
    // or read the records without locking stateMutex twice.
    std::function<void(const Record&)> hook;
    {
        std::lock_guard lock(stateMutex);
        if (state == nullptr) {
            record.result = record.call == Call::Open ? MIDIERR_NODEVICE : MMSYSERR_INVALHANDLE;
            return record.result;
        }
        auto& queue = state->scripts[record.call];
        std::optional<MMRESULT> scripted;
        if (!queue.empty()) {
            scripted = queue.front();
            queue.pop_front();
        }
        // A scripted success for Open still runs the body, since the caller needs a real handle.
        // For the other calls a scripted code replaces the body altogether, so a Close scripted to
        // fail leaves its handle open.
        const bool scriptedOpen = scripted && record.call == Call::Open && *scripted == MMSYSERR_NOERROR;
        record.result = scripted && !scriptedOpen ? *scripted : body(*state);
        if (written != nullptr) {
            if (record.result != MMSYSERR_NOERROR)
                *written = HMIDIOUT{};
            record.handle = *written;
        }
        state->records.push_back(record);
        hook = state->hook;
    }
    if (hook)
        hook(record);
    return record.result;
}

// MMSYSERR_NOERROR for an open handle.
MMRESULT checked(State& state, HMIDIOUT handle)
{
    return state.handles.find(handle) != nullptr ? MMSYSERR_NOERROR : MMSYSERR_INVALHANDLE;
}

}  // namespace

TestOutput::TestOutput()
{
    std::lock_guard lock(stateMutex);
    state = std::make_unique<State>();
}

TestOutput::~TestOutput()
{
    std::lock_guard lock(stateMutex);
    state.reset();
}

void TestOutput::script(Call call, std::vector<MMRESULT> results)
{
    // New codes queue behind those still waiting: scripting {5} and then {7} for Reset answers 5,
    // then 7, then the normal result.
    std::lock_guard lock(stateMutex);
    auto& queue = state->scripts[call];
    queue.insert(queue.end(), results.begin(), results.end());
}

void TestOutput::onCall(std::function<void(const Record&)> hook)
{
    std::lock_guard lock(stateMutex);
    state->hook = std::move(hook);
}

std::vector<Record> TestOutput::records() const
{
    std::lock_guard lock(stateMutex);
    return state->records;
}

void TestOutput::clearRecords()
{
    std::lock_guard lock(stateMutex);
    state->records.clear();
}

}  // namespace winmm::test

using winmm::test::Call;

MMRESULT midiOutOpen(HMIDIOUT* handle, UINT deviceId, DWORD_PTR callback, DWORD_PTR instance, DWORD flags)
{
    // Cleared here because answer() returns without touching the pointer when no TestOutput lives.
    if (handle != nullptr)
        *handle = HMIDIOUT{};
    return winmm::test::answer({Call::Open, HMIDIOUT{}, deviceId, callback, instance, flags, 0}, handle,
                               [&](winmm::test::State& state) {
                                   if (handle == nullptr)
                                       return MMSYSERR_INVALPARAM;
                                   *handle = state.handles.add(std::make_shared<winmm::test::OpenHandle>());
                                   return MMSYSERR_NOERROR;
                               });
}

MMRESULT midiOutSetVolume(HMIDIOUT handle, DWORD volume)
{
    return winmm::test::answer({Call::SetVolume, handle, volume, 0, 0, 0, 0}, nullptr,
                               [&](winmm::test::State& state) { return winmm::test::checked(state, handle); });
}

MMRESULT midiOutShortMsg(HMIDIOUT handle, DWORD message)
{
    return winmm::test::answer({Call::ShortMsg, handle, message, 0, 0, 0, 0}, nullptr,
                               [&](winmm::test::State& state) { return winmm::test::checked(state, handle); });
}

MMRESULT midiOutReset(HMIDIOUT handle)
{
    return winmm::test::answer({Call::Reset, handle, 0, 0, 0, 0, 0}, nullptr,
                               [&](winmm::test::State& state) { return winmm::test::checked(state, handle); });
}

MMRESULT midiOutClose(HMIDIOUT handle)
{
    // The removal is itself the check, so closing a handle twice gives MMSYSERR_INVALHANDLE the
    // second time.
    return winmm::test::answer({Call::Close, handle, 0, 0, 0, 0, 0}, nullptr, [&](winmm::test::State& state) {
        return state.handles.remove(handle) != nullptr ? MMSYSERR_NOERROR : MMSYSERR_INVALHANDLE;
    });
}
