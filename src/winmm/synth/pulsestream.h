#pragma once
// The synthesizer as a PulseAudio playback stream, served by PulseAudio or by PipeWire's
// PulseAudio service. The server asks for audio on the stream's own thread; the stream
// stops for good when the connection ends (the server quit or was killed).
//
// Connecting the stream (pulsestream.cpp) and playing it (pulseplayback.cpp: writing what the
// server asks for, adapting the latency, corking while the synthesizer is silent).

#include "latencyadapter.h"
#include "playbackstream.h"

#include <pulse/pulseaudio.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace winmm {

class PulseStream final : public PlaybackStream {
public:
    explicit PulseStream(SynthEngine& engine);
    ~PulseStream() override;

    // Why the stream does not play; nothing when it does.
    std::string open();

private:
    enum class Setup { Waiting, Ready, Failed };

    // The latency the stream asks for, the whole way to the speaker: it starts short, as the
    // server's own sinks do, grows by a step where the server runs out of audio, and comes
    // back a step after a clean spell. The server asks for audio in requests of at least
    // minreq, and starts playing (after an underrun too) once it has that much.
    static constexpr int firstLatencyFrames = 192;
    static constexpr int latencyStepFrames = 64;
    static constexpr int largestLatencyFrames = 2048;
    static constexpr int requestFrames = 64;
    static pa_buffer_attr bufferFor(int latencyFrames);

    std::string connectContext();
    std::string connectStream();
    // With the loop locked: waits until setup is ready; why not when it failed or the time
    // for it is up.
    std::string awaitSetup(const std::atomic<Setup>& setup);
    // The context's last error, as PulseAudio words it.
    std::string lastError(const char* call);
    // A state change of the context or the stream: setup is ready, has failed (which also
    // ends the playing of a stream that played), or goes on.
    void settle(std::atomic<Setup>& setup, bool ready, bool failed);
    // With the loop locked: asks the server for this latency.
    void askLatency(int frames);
    void pauseStream() override;
    void resumeStream() override;

    static void onContextState(pa_context* context, void* self);
    static void onStreamState(pa_stream* stream, void* self);
    static void onWrite(pa_stream* stream, std::size_t bytes, void* self);
    static void onUnderflow(pa_stream* stream, void* self);
    static void onBufferChanged(pa_stream* stream, void* self);
    static void onSetupTimeout(pa_mainloop_api* api, pa_time_event* event, const timeval* time, void* self);

    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    std::atomic<Setup> contextSetup_ = Setup::Waiting;
    std::atomic<Setup> streamSetup_ = Setup::Waiting;
    bool setupTimedOut_ = false;
    bool priorityRaised_ = false;
    // With the loop locked.
    int latencyFrames_ = firstLatencyFrames;
    std::optional<std::chrono::steady_clock::time_point> pausedAt_;  // while corked
    int latencyBeforePause_ = firstLatencyFrames;
    LatencyAdapter latencyAdapter_{{firstLatencyFrames, largestLatencyFrames, latencyStepFrames}};
};

}  // namespace winmm
