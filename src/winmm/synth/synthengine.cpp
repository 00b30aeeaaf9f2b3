#include "synthengine.h"

#include "commalist.h"
#include "debuglog.h"
#include "librarylogs.h"

#include <malloc.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <utility>

namespace winmm {
namespace {

// Messages that select presets: with samples loaded on first use, they may read the soundfont.
bool selectsPresets(const ShortMessage& message)
{
    return message.kind() == 0xC0 || message.status() == ShortMessage::systemResetStatus;
}

// A sink that has not rendered for this long has stopped.
constexpr std::chrono::milliseconds renderTimeout{500};
// A sink that stops renders no more and signals nothing: a waiting caller looks at it again
// after this long.
constexpr std::chrono::milliseconds stopCheckInterval{10};

// The frames rendered where nothing listens: before a synthesizer starts playing, so that its
// first block on the audio thread is not its first ever, and to empty FluidSynth's ring while
// no sink renders.
constexpr int scratchFrames = 64;

void renderScratch(FluidSynthesizer& synth)
{
    std::array<float, scratchFrames> left{}, right{};
    synth.render(scratchFrames, left.data(), right.data());
}

}  // namespace

std::unique_ptr<SynthEngine> SynthEngine::load(std::vector<std::filesystem::path> candidates,
                                               std::chrono::milliseconds grace)
{
    // The places looked at, joined only for the debug log: the open does not pay for them.
    std::string places;
    if (debugging()) {
        for (const auto& path : candidates)
            appendListed(places, path.string());
    }
    // Paths that are not there are passed over in silence.
    std::erase_if(candidates, [](const auto& path) {
        std::error_code error;
        return !std::filesystem::is_regular_file(path, error);
    });
    if (candidates.empty()) {
        debugLine("soundfont: none at " + (places.empty() ? std::string("no place given") : places));
        return nullptr;
    }
    std::unique_ptr<SynthEngine> engine(new SynthEngine);
    engine->graceEnds_ = std::chrono::steady_clock::now() + grace;
    engine->loader_ =
        std::thread([engine = engine.get(), candidates = std::move(candidates)] { engine->loadFirst(candidates); });
    return engine;
}

void SynthEngine::loadFirst(const std::vector<std::filesystem::path>& candidates)
{
    if (!awaitLoadingTime())
        return;  // the engine ends before anything needed it
    auto synth = FluidSynthesizer::create(wantedRate(), polyphony);
    // A file that is no soundfont is passed over before FluidSynth, asked to load it, would
    // report an error.
    const auto loads = [&synth](const auto& path) { return synth->isSoundfont(path) && synth->loadSoundfont(path); };
    const auto soundfont =
        synth != nullptr ? std::find_if(candidates.begin(), candidates.end(), loads) : candidates.end();
    const bool loaded = soundfont != candidates.end();
    if (loaded)
        renderScratch(*synth);
    // Reading a soundfont leaves megabytes of freed memory in this thread's heap: give it back.
    malloc_trim(0);
    debugLine(loaded ? "soundfont: " + soundfont->string() : "soundfont: none loads: " + lastLibraryError());

    if (loaded) {
        {
            std::scoped_lock synthLocks(apiMutex_, renderMutex_);
            synth_ = std::move(synth);
        }
        followSinkRate();  // a sink attached while the soundfont loaded
    }
    {
        std::lock_guard lock(loadingMutex_);
        state_ = loaded ? State::Ready : State::Failed;
    }
    loaded_.notify_all();
}

bool SynthEngine::awaitLoadingTime()
{
    std::unique_lock lock(loadingMutex_);
    loaderCalled_.wait_until(lock, graceEnds_, [this] { return loaderCall_ != LoaderCall::None; });
    return loaderCall_ != LoaderCall::Stop;
}

// The rate of the sink attached now, or the engine's own while none is.
int SynthEngine::wantedRate()
{
    const AudioSink* sink = sink_;
    return sink != nullptr ? sink->sampleRate() : sampleRate;
}

bool SynthEngine::wakeSink()
{
    AudioSink* sink = sink_;
    if (sink == nullptr || !sink->playing())
        return false;
    // Cleared before the sink is asked, so that a sink deciding to pause just now sees it.
    if (quietFrames_.load(std::memory_order_relaxed) != 0)
        quietFrames_ = 0;
    sink->wake();
    return true;
}

SynthEngine::~SynthEngine()
{
    {
        // A loader still in its grace loads nothing; one that has begun is waited for.
        std::lock_guard lock(loadingMutex_);
        if (loaderCall_ == LoaderCall::None && std::chrono::steady_clock::now() < graceEnds_)
            loaderCall_ = LoaderCall::Stop;
    }
    loaderCalled_.notify_one();
    if (loader_.joinable())
        loader_.join();
}

bool SynthEngine::failed()
{
    std::lock_guard lock(loadingMutex_);
    return state_ == State::Failed;
}

bool SynthEngine::awaitLoaded()
{
    std::unique_lock lock(loadingMutex_);
    if (state_ == State::Loading && loaderCall_ == LoaderCall::None) {
        loaderCall_ = LoaderCall::LoadNow;
        loaderCalled_.notify_one();
    }
    loaded_.wait(lock, [this] { return state_ != State::Loading; });
    return state_ == State::Ready;
}

void SynthEngine::attach(AudioSink* sink, Start start)
{
    if (start == Start::Fresh)
        leftGain_ = rightGain_ = 1.0f;
    bool loaded = false;
    {
        // No sink renders while the synthesizer changes hands: what was sent before is applied
        // in order, FluidSynth's ring emptied, and the synthesizer prepared for the new sink.
        std::scoped_lock synthLocks(apiMutex_, renderMutex_);
        sink_ = sink;
        loaded = synth_ != nullptr;
        if (loaded) {
            while (!queue_.empty()) {
                applyQueued();
                renderScratch(*synth_);
            }
            if (start == Start::Fresh)
                synth_->reset();
            else if (sink != nullptr)
                synth_->silence();
            renderScratch(*synth_);
        }
    }
    if (loaded)
        followSinkRate();
}

// Whether the synthesizer renders at the rate of the sink attached, after making a new one
// at that rate where needed. Once the synthesizer is loaded; by a caller or the loader.
bool SynthEngine::followSinkRate()
{
    std::unique_ptr<FluidSynthesizer> replaced;
    std::lock_guard api(apiMutex_);
    const AudioSink* sink = sink_;
    if (sink == nullptr || sink->sampleRate() == synth_->sampleRate())
        return true;
    auto remade = synth_->remakeAt(sink->sampleRate());
    if (remade == nullptr)
        return false;
    renderScratch(*remade);
    std::lock_guard render(renderMutex_);
    replaced = std::exchange(synth_, std::move(remade));
    return true;
}

MMRESULT SynthEngine::play(const ShortMessage& message)
{
    if (!wakeSink() || !awaitLoaded() || !followSinkRate())
        return MIDIERR_NOTREADY;
    return selectsPresets(message) ? applyNow(message) : enqueue(message);
}

MMRESULT SynthEngine::releaseAll()
{
    if (!wakeSink() || !awaitLoaded() || !followSinkRate())
        return MIDIERR_NOTREADY;
    for (const ShortMessage& release : channelReleases) {
        if (const MMRESULT result = enqueue(release); result != MMSYSERR_NOERROR)
            return result;
    }
    // Silence follows at once: the call returns once the audio thread has taken everything in.
    return awaitAudioThread([this] { return queue_.empty(); }) ? MMSYSERR_NOERROR : MIDIERR_NOTREADY;
}

MMRESULT SynthEngine::enqueue(const ShortMessage& message)
{
    if (queue_.push(message) || awaitAudioThread([&] { return queue_.push(message); }))
        return MMSYSERR_NOERROR;
    return MIDIERR_NOTREADY;
}

// After everything sent before it: once the audio thread has applied the queue and FluidSynth's
// ring has room, the message is applied here, with the audio thread's FluidSynth calls held
// off, and the presets it selects kept in memory. Nothing is queued meanwhile (callers come one
// at a time), so the room only grows.
MMRESULT SynthEngine::applyNow(const ShortMessage& message)
{
    if (!awaitAudioThread([&] { return queue_.empty() && synth_->hasRoomFor(message); }))
        return MIDIERR_NOTREADY;
    std::lock_guard api(apiMutex_);
    if (!synth_->play(message))
        return MIDIERR_NOTREADY;
    synth_->keepChannelPresets();
    return MMSYSERR_NOERROR;
}

template <typename Done>
bool SynthEngine::awaitAudioThread(Done done)
{
    struct Awaiting {
        explicit Awaiting(std::atomic<bool>& awaited) : awaited_(awaited) { awaited_ = true; }
        ~Awaiting() { awaited_ = false; }
        std::atomic<bool>& awaited_;
    } awaiting(awaited_);
    while (!done()) {
        AudioSink* sink = sink_;
        if (sink == nullptr || !sink->playing())
            return false;
        if (sink->renderOnWait())
            continue;
        const std::uint64_t before = renders_;
        const auto deadline = std::chrono::steady_clock::now() + renderTimeout;
        while (renders_ == before) {
            if (!sink->playing() || std::chrono::steady_clock::now() >= deadline)
                return false;
            (void)rendered_.try_acquire_for(stopCheckInterval);
        }
    }
    return true;
}

void SynthEngine::setVolume(float left, float right)
{
    leftGain_ = left;
    rightGain_ = right;
}

}  // namespace winmm
