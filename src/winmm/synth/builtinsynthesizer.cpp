#include "builtinsynthesizer.h"

#include "debuglog.h"

#include <string>
#include <system_error>

namespace winmm {

// One handle's output: the synthesizer is shared by every handle.
class SynthOutput final : public MidiOutput {
public:
    explicit SynthOutput(BuiltinSynthesizer& synthesizer) : synthesizer_(synthesizer) { synthesizer_.attachHandle(); }
    ~SynthOutput() override { synthesizer_.detachHandle(); }
    SynthOutput(const SynthOutput&) = delete;
    SynthOutput& operator=(const SynthOutput&) = delete;

    MMRESULT send(const ShortMessage& message) override { return synthesizer_.play(message); }
    MMRESULT setVolume(float left, float right) override
    {
        synthesizer_.setVolume(left, right);
        return MMSYSERR_NOERROR;
    }
    MMRESULT reset() override { return synthesizer_.releaseAll(); }

private:
    BuiltinSynthesizer& synthesizer_;
};

std::unique_ptr<BuiltinSynthesizer> BuiltinSynthesizer::load(std::vector<std::filesystem::path> soundfonts,
                                                             SinkOpener openSink)
{
    auto engine = SynthEngine::load(soundfonts, SynthEngine::startupGrace);
    if (engine == nullptr)
        return nullptr;
    return std::unique_ptr<BuiltinSynthesizer>(
        new BuiltinSynthesizer(std::move(soundfonts), std::move(openSink), std::move(engine)));
}

BuiltinSynthesizer::BuiltinSynthesizer(std::vector<std::filesystem::path> soundfonts, SinkOpener openSink,
                                       std::unique_ptr<SynthEngine> engine)
    : soundfonts_(std::move(soundfonts)), openSink_(std::move(openSink)), engine_(std::move(engine))
{
}

BuiltinSynthesizer::~BuiltinSynthesizer()
{
    {
        std::unique_lock lock(mutex_);
        awaitConnection(lock);
        closeSink();
    }
    if (connector_.joinable())
        connector_.join();
}

std::shared_ptr<MidiOutput> BuiltinSynthesizer::open()
{
    {
        std::unique_lock lock(mutex_);
        if (handles_ == 0 && (engine_ == nullptr || engine_->failed())) {
            // Every soundfont failed to load last time: look again, once no sink opens for
            // the engine that failed, and at once: the program is past its start.
            awaitConnection(lock);
            engine_.reset();
            engine_ = SynthEngine::load(soundfonts_, std::chrono::milliseconds::zero());
        }
        if (engine_ == nullptr)
            return nullptr;
    }
    return std::make_shared<SynthOutput>(*this);
}

void BuiltinSynthesizer::attachHandle()
{
    std::lock_guard lock(mutex_);
    if (handles_++ > 0)
        return;
    engine_->attach(nullptr, SynthEngine::Start::Fresh);  // every program and controller at its default
    connectInBackground();
}

void BuiltinSynthesizer::detachHandle()
{
    std::unique_lock lock(mutex_);
    if (--handles_ > 0)
        return;
    // A sink still opening for the last handle is ended once it has: its opening is seen
    // through, as the debug log tells, and no opening outlives the handles.
    awaitConnection(lock);
    if (handles_ == 0)  // no handle came meanwhile to take the sink
        closeSink();
}

void BuiltinSynthesizer::connectInBackground()
{
    if (connecting_)
        return;
    closeSink();
    if (connector_.joinable())
        connector_.join();  // it has settled and is ending
    connecting_ = true;
    try {
        connector_ = std::thread([this] { connect(); });
    } catch (const std::system_error& error) {
        // The first call that needs audio looks for a sink itself.
        warningLine(std::string("the audio output is looked for later: no thread to open it on: ") + error.what());
        connecting_ = false;
    }
}

void BuiltinSynthesizer::connect()
{
    std::unique_ptr<AudioSink> sink = openSink_(*engine_);
    std::lock_guard lock(mutex_);
    if (handles_ > 0 && sink != nullptr) {
        sink_ = std::move(sink);
        engine_->attach(sink_.get(), SynthEngine::Start::Resume);
    }
    sink.reset();  // one that no handle wants any more ends while the engine surely lives
    connecting_ = false;
    connected_.notify_all();
}

void BuiltinSynthesizer::awaitConnection(std::unique_lock<std::mutex>& lock)
{
    connected_.wait(lock, [this] { return !connecting_; });
}

bool BuiltinSynthesizer::ensureSink()
{
    if (sink_ != nullptr && sink_->playing())
        return true;
    closeSink();
    sink_ = openSink_(*engine_);
    if (sink_ == nullptr)
        return false;
    engine_->attach(sink_.get(), SynthEngine::Start::Resume);
    return true;
}

void BuiltinSynthesizer::closeSink()
{
    if (sink_ == nullptr)
        return;
    engine_->attach(nullptr, SynthEngine::Start::Resume);
    sink_.reset();
}

MMRESULT BuiltinSynthesizer::play(const ShortMessage& message)
{
    std::unique_lock lock(mutex_);
    awaitConnection(lock);
    return ensureSink() ? engine_->play(message) : MIDIERR_NOTREADY;
}

MMRESULT BuiltinSynthesizer::releaseAll()
{
    std::unique_lock lock(mutex_);
    awaitConnection(lock);
    return ensureSink() ? engine_->releaseAll() : MIDIERR_NOTREADY;
}

void BuiltinSynthesizer::setVolume(float left, float right)
{
    engine_->setVolume(left, right);
}

std::uint64_t BuiltinSynthesizer::audioUnderruns()
{
    std::lock_guard lock(mutex_);
    return sink_ != nullptr ? sink_->underruns() : 0;
}

}  // namespace winmm
