#pragma once
// The synthesizer's way out, shared by every handle that plays on it: one audio sink at a
// time, attached to the engine. While there is none (no sound server runs yet, or it went
// away), each call that needs audio looks for one, so that sound comes as soon as a server is
// there, without a reset.

#include "audiosink.h"
#include "synthengine.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace winmm {

class AudioOutput {
public:
    // The first sink that opens, or null when none does.
    using SinkOpener = std::function<std::unique_ptr<AudioSink>(SynthEngine&)>;

    // Plays through the first sink that opens, or through none until one does.
    static std::unique_ptr<AudioOutput> open(SynthEngine& engine, SinkOpener openSink);
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // Whether the engine's audio reaches a sink; once the sink has stopped, opens a new one
    // first (the engine resumes into it with what sounded silenced).
    bool ensurePlaying();
    // Underruns of the sink now open.
    std::uint64_t underruns();

private:
    AudioOutput(SynthEngine& engine, SinkOpener openSink, std::unique_ptr<AudioSink> sink);

    SynthEngine& engine_;
    SinkOpener openSink_;
    std::mutex mutex_;
    std::unique_ptr<AudioSink> sink_;  // null while no sink opens
};

}  // namespace winmm
