#pragma once
// The built-in synthesizer: one libfluidsynth synth with a General MIDI soundfont.
//
// Events and rendering are kept in order. FluidSynth queues every event for its renderer in a
// ring of fixed size (64 slots per voice of polyphony) and silently drops events when callers
// outpace rendering, which loses note-offs and corrupts voice counts. The engine therefore
// accounts for the slots each event may take and, when the ring could overflow, waits for its
// sink to render a period (which empties the ring) before it goes on.

#include "audiosink.h"
#include "fluidsynthesizer.h"
#include "mmsystem.h"
#include "realtimemutex.h"
#include "shortmessage.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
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

    // An engine that loads the first candidate that loads, on a thread of its own: loading a
    // GM soundfont takes longer than the open may wait. Null when no candidate is a
    // soundfont at all.
    static std::unique_ptr<SynthEngine> load(std::vector<std::filesystem::path> candidates);
    ~SynthEngine();
    SynthEngine(const SynthEngine&) = delete;
    SynthEngine& operator=(const SynthEngine&) = delete;

    // Whether every candidate failed to load.
    bool failed();

    // Starts playing into sink, at the sink's rate; null stops playing (a fresh start then
    // prepares the next sink). The sink must stay alive until detached. A sink at a rate the synthesizer was not made at gets a new
    // synthesizer at that rate with the same soundfont, programs and controllers.
    void attach(AudioSink* sink, Start start);

    // Data values above 0x7F are taken as 0x7F, the nearest the synthesizer accepts. Waits
    // for the soundfont if it is still loading. MIDIERR_NOTREADY when no sink is playing (the
    // message is not taken) or the synthesizer cannot follow the sink to a new rate.
    MMRESULT play(const ShortMessage& message);
    // Sustain released and every note off on all 16 channels.
    MMRESULT releaseAll();
    void setVolume(float left, float right);

    // Renders any number of frames of stereo audio: queued events first, then sound; silence
    // while the soundfont loads. What sinks call.
    void render(int frames, float* left, float* right);
    // The same, for a sink that renders in AudioSink::renderOnWait, under the engine's lock.
    void renderLocked(int frames, float* left, float* right);

private:
    enum class State { Loading, Ready, Failed };

    SynthEngine() = default;
    void loadFirst(const std::vector<std::filesystem::path>& candidates);
    bool awaitLoaded(EngineLock& lock);
    bool reserveQueue(EngineLock& lock, int slots);
    // Has the sink render once more: the sink itself where it renders only when asked, else
    // its thread, waited for; false when the sink stops playing or nothing renders for half
    // a second.
    bool awaitRender(EngineLock& lock);
    bool followSinkRate();
    int wantedRate();
    MMRESULT dispatch(EngineLock& lock, const ShortMessage& message);

    RealtimeMutex mutex_;
    std::condition_variable_any loaded_;
    State state_ = State::Loading;
    std::unique_ptr<FluidSynthesizer> synth_;
    int queueCapacity_ = 0;

    std::condition_variable_any rendered_;
    std::uint64_t renders_ = 0;
    int queuedSlots_ = 0;
    AudioSink* sink_ = nullptr;
    float leftGain_ = 1.0f;
    float rightGain_ = 1.0f;

    std::thread loader_;  // last: it starts once everything else is in place
};

}  // namespace winmm
