#pragma once
// The built-in synthesizer: one libfluidsynth synth with a General MIDI soundfont.
//
// A caller never waits for the audio thread while it renders. Messages go into a queue that
// the audio thread applies at the start of each block; only what may read a soundfont from
// disk (a program change or a system reset selects presets, whose samples load when first
// selected) is applied on the caller's thread, once the audio thread has applied everything
// before it. Whoever applies messages applies only those that fit in FluidSynth's event ring
// (FluidSynthesizer::hasRoomFor) and leaves the rest for after the next render.
//
// Its callers come one at a time: the built-in synthesizer that owns it holds its own lock
// around every call (builtinsynthesizer.h).

#include "audiosink.h"
#include "fluidsynthesizer.h"
#include "messagequeue.h"
#include "mmsystem.h"
#include "shortmessage.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <semaphore>
#include <thread>
#include <vector>

namespace winmm {

class SynthEngine {
public:
    // The rate the engine starts at; a sink that plays at another rate gets a synthesizer
    // made at its own.
    static constexpr int sampleRate = 44100;
    // The rates the synthesizer can render at.
    static constexpr int lowestSampleRate = 8000;
    static constexpr int highestSampleRate = 96000;
    // As many voices as general MIDI sound modules have: a test console rarely sounds more at
    // once, and each voice costs memory (its state and its share of the event ring). Beyond
    // them the oldest voices give way.
    static constexpr int polyphony = 64;

    // How attaching a sink treats what the synthesizer holds.
    enum class Start {
        Fresh,   // every controller and program at its default, full volume
        Resume,  // the same output back after its server went away: what sounded is silenced
    };

    // How long the first loading lets its caller's program go on starting before it loads
    // FluidSynth. FluidSynth's forty libraries hold the dynamic loader's lock for 20-50 ms;
    // every library and thread the program starts meanwhile (a window's plugins as it is first
    // shown) would wait for them.
    static constexpr std::chrono::milliseconds startupGrace{200};

    // An engine that loads the first candidate that loads, on a thread of its own: loading a
    // GM soundfont takes longer than the open may wait. The loading begins after grace, or
    // at once when a message needs the synthesizer; an engine ended before then loads
    // nothing. Null when no candidate is a soundfont at all.
    static std::unique_ptr<SynthEngine> load(std::vector<std::filesystem::path> candidates,
                                             std::chrono::milliseconds grace);
    ~SynthEngine();
    SynthEngine(const SynthEngine&) = delete;
    SynthEngine& operator=(const SynthEngine&) = delete;

    // Whether every candidate failed to load.
    bool failed();

    // Starts playing into sink, at the sink's rate; null stops playing (a fresh start then
    // prepares the next sink). The sink must stay alive until detached. A sink at a rate the
    // synthesizer was not made at gets a new synthesizer at that rate with the same
    // soundfont, programs and controllers.
    void attach(AudioSink* sink, Start start);

    // Data values above 0x7F are taken as 0x7F, the nearest the synthesizer accepts. Waits
    // for the soundfont if it is still loading. MIDIERR_NOTREADY when no sink is playing (the
    // message is not taken) or the synthesizer cannot follow the sink to a new rate.
    MMRESULT play(const ShortMessage& message);
    // Sustain released and every note off on all 16 channels, once everything sent before has
    // been applied.
    MMRESULT releaseAll();
    void setVolume(float left, float right);

    // Applies the messages that have arrived, then renders any number of frames of stereo
    // audio; silence while the soundfont loads or the synthesizer is being replaced. What
    // sinks call, from one thread at a time; it takes no lock that a caller holds for long.
    void render(int frames, float* left, float* right);
    // Frames rendered since the synthesizer last sounded or took a message: once every voice
    // has ended and its echo faded, a sink may pause its stream (AudioSink::wake).
    std::uint64_t quietFrames() const { return quietFrames_; }

private:
    enum class State { Loading, Ready, Failed };

    // What the loader has been asked while it lets the program start.
    enum class LoaderCall { None, LoadNow, Stop };

    SynthEngine() = default;
    void loadFirst(const std::vector<std::filesystem::path>& candidates);
    // Whether to load, once the grace is over or a call has ended it.
    bool awaitLoadingTime();
    bool awaitLoaded();
    bool followSinkRate();
    int wantedRate();
    // Whether a sink plays, after waking it for a message.
    bool wakeSink();

    // On the caller's thread.
    MMRESULT enqueue(const ShortMessage& message);
    MMRESULT applyNow(const ShortMessage& message);
    // Waits until done(), having the sink render where it renders only when asked, else
    // sleeping until the audio thread signals a render; false when the sink stops playing or
    // nothing renders for half a second.
    template <typename Done>
    bool awaitAudioThread(Done done);

    // Applies queued messages for as long as FluidSynth's ring has room; the rest wait for
    // the next block. With apiMutex_ held.
    void applyQueued();
    // Renders, and signals a caller waiting for it.
    bool renderBlock(int frames, float* left, float* right);
    // After a render: counts the frames in which nothing sounded.
    void countQuiet(int frames, const float* left, const float* right, bool voicesSound);

    // Whether the loader is done; callers wait for it once, on their first message, and ask
    // it to load at once if it is still letting the program start.
    std::mutex loadingMutex_;
    std::condition_variable loaded_;
    State state_ = State::Loading;
    std::condition_variable loaderCalled_;
    LoaderCall loaderCall_ = LoaderCall::None;
    std::chrono::steady_clock::time_point graceEnds_;

    // Taken in this order; the audio thread only ever tries them, one at a time: it never
    // waits for a caller.
    // Held by whoever calls FluidSynth other than to render, and while the synthesizer is
    // replaced.
    std::mutex apiMutex_;
    // Held by the audio thread while it renders, and while the synthesizer is replaced.
    std::mutex renderMutex_;
    std::unique_ptr<FluidSynthesizer> synth_;
    std::atomic<std::uint64_t> renders_ = 0;
    // While a caller waits for the audio thread, each render signals it (without a lock).
    std::atomic<bool> awaited_ = false;
    std::counting_semaphore<> rendered_{0};
    std::atomic<std::uint64_t> quietFrames_ = 0;

    MessageQueue queue_;
    std::atomic<AudioSink*> sink_ = nullptr;
    std::atomic<float> leftGain_ = 1.0f;
    std::atomic<float> rightGain_ = 1.0f;

    std::thread loader_;  // last: it starts once everything else is in place
};

}  // namespace winmm
