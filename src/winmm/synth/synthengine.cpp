#include "synthengine.h"

#include "debuglog.h"
#include "librarylogs.h"

#include <malloc.h>

#include <algorithm>

namespace winmm {
namespace {

// Ring slots a message may take, measured with TimGM6mb. A note-on takes up to about 120 slots
// (most when it releases an earlier note on the same key); it is reserved at 256 so that the
// layered instruments of bigger soundfonts stay covered. A note-off releases the voices of one
// note (FluidSynth releases a key's earlier note when the key is struck again). Controllers,
// pressure and pitch bend take nothing while no voice sounds and up to 4 slots per sounding
// voice, balance and pan 8; resetting all controllers, or the whole synthesizer, takes about
// 600 as soon as one voice sounds.
constexpr int noteOnSlots = 256;
constexpr int noteOffSlots = 32;
constexpr int resetSlots = 640;

int slotsFor(const ShortMessage& message, int activeVoices)
{
    if (message.isNoteOn())
        return noteOnSlots;
    if (message.isNoteOff())
        return noteOffSlots;
    if (activeVoices == 0)
        return 0;
    if (message.isController(control::resetAllControllers) || message.status() == ShortMessage::systemResetStatus)
        return resetSlots;
    const bool panOrBalance = message.isController(control::balance) || message.isController(control::pan);
    return (panOrBalance ? 8 : 4) * activeVoices + 8;
}

// The share of the ring the engine fills before it lets the renderer catch up.
constexpr int usableRingPercent = 75;

// A sink that has not asked for audio for this long has stopped.
constexpr std::chrono::milliseconds renderTimeout{500};
constexpr std::chrono::milliseconds playingCheckInterval{20};

}  // namespace

std::unique_ptr<SynthEngine> SynthEngine::load(std::vector<std::filesystem::path> candidates)
{
    // The places looked at, joined only for the account: the open does not pay for them.
    std::string places;
    if (debugging()) {
        for (const auto& path : candidates)
            places += (places.empty() ? "" : ", ") + path.string();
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
    engine->loader_ =
        std::thread([engine = engine.get(), candidates = std::move(candidates)] { engine->loadFirst(candidates); });
    return engine;
}

void SynthEngine::loadFirst(const std::vector<std::filesystem::path>& candidates)
{
    auto synth = FluidSynthesizer::create(wantedRate(), polyphony);
    // A file that is no soundfont is passed over before FluidSynth, asked to load it, would
    // report an error.
    const auto loads = [&synth](const auto& path) { return synth->isSoundfont(path) && synth->loadSoundfont(path); };
    const auto soundfont =
        synth != nullptr ? std::find_if(candidates.begin(), candidates.end(), loads) : candidates.end();
    const bool loaded = soundfont != candidates.end();
    // Reading a soundfont leaves megabytes of freed memory in this thread's heap: give it back.
    malloc_trim(0);
    debugLine(loaded ? "soundfont: " + soundfont->string() : "soundfont: none loads: " + lastLibraryError());

    std::lock_guard lock(mutex_);
    if (loaded) {
        queueCapacity_ = synth->polyphony() * 64 * usableRingPercent / 100;
        synth_ = std::move(synth);
        state_ = State::Ready;
        followSinkRate();
    } else {
        state_ = State::Failed;
    }
    loaded_.notify_all();
}

// The rate of the sink attached now, or the engine's own while none is.
int SynthEngine::wantedRate()
{
    std::lock_guard lock(mutex_);
    return sink_ != nullptr ? sink_->sampleRate() : sampleRate;
}

SynthEngine::~SynthEngine()
{
    if (loader_.joinable())
        loader_.join();
}

bool SynthEngine::failed()
{
    std::lock_guard lock(mutex_);
    return state_ == State::Failed;
}

bool SynthEngine::awaitLoaded(EngineLock& lock)
{
    loaded_.wait(lock, [this] { return state_ != State::Loading; });
    return state_ == State::Ready;
}

void SynthEngine::attach(AudioSink* sink, Start start)
{
    std::lock_guard lock(mutex_);
    sink_ = sink;
    if (start == Start::Fresh)
        leftGain_ = rightGain_ = 1.0f;
    if (synth_ != nullptr) {
        if (start == Start::Fresh)
            synth_->reset();
        else if (sink != nullptr)
            synth_->silence();
        followSinkRate();
    }
    rendered_.notify_all();
}

// Whether the synthesizer renders at the rate of the sink attached, after making a new one
// at that rate where needed.
bool SynthEngine::followSinkRate()
{
    if (sink_ == nullptr || sink_->sampleRate() == synth_->sampleRate())
        return true;
    auto remade = synth_->remakeAt(sink_->sampleRate());
    if (remade == nullptr)
        return false;
    synth_ = std::move(remade);
    queuedSlots_ = 0;
    return true;
}

MMRESULT SynthEngine::play(const ShortMessage& message)
{
    EngineLock lock(mutex_);
    if (sink_ == nullptr || !sink_->playing() || !awaitLoaded(lock) || !followSinkRate())
        return MIDIERR_NOTREADY;
    return dispatch(lock, message);
}

MMRESULT SynthEngine::releaseAll()
{
    EngineLock lock(mutex_);
    if (sink_ == nullptr || !sink_->playing() || !awaitLoaded(lock) || !followSinkRate())
        return MIDIERR_NOTREADY;
    for (const ShortMessage& release : channelReleases) {
        if (const MMRESULT result = dispatch(lock, release); result != MMSYSERR_NOERROR)
            return result;
    }
    return MMSYSERR_NOERROR;
}

MMRESULT SynthEngine::dispatch(EngineLock& lock, const ShortMessage& message)
{
    if (!reserveQueue(lock, slotsFor(message, synth_->activeVoices())))
        return MIDIERR_NOTREADY;
    // The synthesizer is taken after the wait for the renderer, during which a sink at another
    // rate may attach and bring a new one.
    return synth_->play(message) ? MMSYSERR_NOERROR : MIDIERR_NOTREADY;
}

bool SynthEngine::reserveQueue(EngineLock& lock, int slots)
{
    while (queuedSlots_ > 0 && queuedSlots_ + slots > queueCapacity_) {
        if (!awaitRender(lock))
            return false;
    }
    queuedSlots_ += slots;
    return true;
}

void SynthEngine::setVolume(float left, float right)
{
    std::lock_guard lock(mutex_);
    leftGain_ = left;
    rightGain_ = right;
}

void SynthEngine::render(int frames, float* left, float* right)
{
    std::lock_guard lock(mutex_);
    renderLocked(frames, left, right);
}

void SynthEngine::renderLocked(int frames, float* left, float* right)
{
    std::fill_n(left, frames, 0.0f);
    std::fill_n(right, frames, 0.0f);
    if (synth_ == nullptr)
        return;
    if (!synth_->render(frames, left, right))
        return;  // nothing rendered, nothing taken from the queue: waiting callers time out
    for (int i = 0; i < frames; ++i) {
        left[i] *= leftGain_;
        right[i] *= rightGain_;
    }
    queuedSlots_ = 0;
    ++renders_;
    rendered_.notify_all();
}

bool SynthEngine::awaitRender(EngineLock& lock)
{
    if (sink_ == nullptr)
        return false;
    if (sink_->renderOnWait())
        return true;
    const std::uint64_t before = renders_;
    const auto deadline = std::chrono::steady_clock::now() + renderTimeout;
    while (renders_ == before) {
        if (sink_ == nullptr || !sink_->playing() || std::chrono::steady_clock::now() >= deadline)
            return false;
        rendered_.wait_for(lock, playingCheckInterval);
    }
    return true;
}

}  // namespace winmm
