#include "testoutput.h"

#include "service.h"
#include "synthesizer.h"

#include <deque>
#include <map>
#include <mutex>

namespace winmm::test {
namespace {

// Takes every message and every request: a device that never fails.
class AcceptingOutput final : public MidiOutput {
public:
    MMRESULT send(const ShortMessage&) override { return MMSYSERR_NOERROR; }
    MMRESULT setVolume(float, float) override { return MMSYSERR_NOERROR; }
    MMRESULT reset() override { return MMSYSERR_NOERROR; }
};

class AcceptingSynthesizer final : public Synthesizer {
public:
    std::shared_ptr<MidiOutput> open() override { return std::make_shared<AcceptingOutput>(); }
    std::uint64_t audioUnderruns() override { return 0; }
};

// TestOutput has no state of its own: at most one lives at a time, and this is it.
class Recorder final : public CallInterceptor {
public:
    std::optional<MMRESULT> scriptedResult(Call call) override
    {
        std::lock_guard lock(mutex);
        auto& queue = scripts[call];
        if (queue.empty())
            return std::nullopt;
        const MMRESULT result = queue.front();
        queue.pop_front();
        return result;
    }

    void completed(const CallInfo& call, MMRESULT result) override
    {
        const Record record{call, result};
        std::function<void(const Record&)> hookToRun;
        {
            std::lock_guard lock(mutex);
            records.push_back(record);
            hookToRun = hook;
        }
        if (hookToRun)
            hookToRun(record);
    }

    std::mutex mutex;
    std::map<Call, std::deque<MMRESULT>> scripts;
    std::function<void(const Record&)> hook;
    std::vector<Record> records;
};

Recorder* recorder = nullptr;

}  // namespace

TestOutput::TestOutput()
{
    recorder = new Recorder;
    useEnvironment({[] { return std::make_unique<AcceptingSynthesizer>(); }, [] { return nullptr; }, recorder});
}

TestOutput::~TestOutput()
{
    useEnvironment(Environment::system());
    delete recorder;
    recorder = nullptr;
}

void TestOutput::script(Call call, std::vector<MMRESULT> results)
{
    std::lock_guard lock(recorder->mutex);
    auto& queue = recorder->scripts[call];
    queue.insert(queue.end(), results.begin(), results.end());
}

void TestOutput::onCall(std::function<void(const Record&)> hook)
{
    std::lock_guard lock(recorder->mutex);
    recorder->hook = std::move(hook);
}

std::vector<Record> TestOutput::records() const
{
    std::lock_guard lock(recorder->mutex);
    return recorder->records;
}

void TestOutput::clearRecords()
{
    std::lock_guard lock(recorder->mutex);
    recorder->records.clear();
}

}  // namespace winmm::test
