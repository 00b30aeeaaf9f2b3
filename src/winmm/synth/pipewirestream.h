#pragma once
// The synthesizer as a native PipeWire playback stream. PipeWire's PulseAudio service keeps a
// long way between a client and the graph; a native stream asks the graph for a short
// quantum and renders into it on PipeWire's real-time thread, at the graph's own rate where
// the synthesizer can (no converter in between, one render per cycle). The stream is only used
// where PipeWire has an audio sink (a PipeWire that serves only video leaves the audio to
// PulseAudio), and it stops for good when the connection to PipeWire ends.
//
// Connecting the stream (pipewirestream.cpp) and playing it (pipewireplayback.cpp: rendering
// each cycle, adapting the latency to the cycles missed, pausing while the synthesizer is
// silent).

#include "latencyadapter.h"
#include "playbackstream.h"

#include <pipewire/pipewire.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

namespace winmm {

class PipeWireStream final : public PlaybackStream {
public:
    explicit PipeWireStream(SynthEngine& engine);
    ~PipeWireStream() override;

    // Why the stream does not play; nothing when it does.
    std::string open();

private:
    // The latency the stream asks for, in frames of the graph's rate: the smallest quantum a
    // graph usually runs at, doubled where rendering a cycle takes longer than the cycle (a busy
    // machine takes the processor from the audio thread) and halved again after a clean spell.
    static constexpr int smallestLatencyFrames = 64;
    static constexpr int largestLatencyFrames = 1024;
    // An inactive stream leaves the graph to its default quantum (1024 frames, 21 ms at 48 kHz),
    // and the first note after the pause waits for the graph to come back to the stream's. So
    // the stream plays silence on at its quantum for as long as a user testing a device is
    // likely to pause between notes, and pauses only after that: playing on costs the program
    // and the server a few percent of a core, and keeps the sound card awake.
    static constexpr int pauseAfterSeconds = 120;

    std::string connect();
    std::string findAudioSink();
    std::string startStream();
    // With the loop locked: waits until done(); why not when PipeWire failed or the time for
    // setup is up.
    template <typename Done>
    std::string awaitSetup(Done done);

    static void onCoreDone(void* self, std::uint32_t id, int seq);
    static void onCoreError(void* self, std::uint32_t id, int seq, int res, const char* message);
    static void onGlobal(void* self, std::uint32_t id, std::uint32_t permissions, const char* type,
                         std::uint32_t version, const spa_dict* properties);
    static void onStateChanged(void* self, pw_stream_state old, pw_stream_state state, const char* error);
    static void onParamChanged(void* self, std::uint32_t id, const spa_pod* param);
    static void onIoChanged(void* self, std::uint32_t id, void* area, std::uint32_t size);
    static void onProcess(void* self);
    // On the data thread, after a cycle whose work took this long: whether it was missed, and
    // what the latency asked for should become.
    void followCycle(std::chrono::nanoseconds work);
    // On the data thread: has the loop's thread do this.
    void invokeOnLoop(spa_invoke_func_t function);
    static int applyLatency(spa_loop*, bool, std::uint32_t, const void*, std::size_t, void* self);
    static int pauseIfStillQuiet(spa_loop*, bool, std::uint32_t, const void*, std::size_t, void* self);
    void pauseStream() override;
    void resumeStream() override;

    pw_thread_loop* loop_ = nullptr;
    pw_context* context_ = nullptr;
    pw_core* core_ = nullptr;
    pw_registry* registry_ = nullptr;
    pw_stream* stream_ = nullptr;
    spa_hook coreListener_{};
    spa_hook registryListener_{};
    spa_hook streamListener_{};
    pw_core_events coreEvents_{};
    pw_registry_events registryEvents_{};
    pw_stream_events streamEvents_{};

    int syncSeq_ = -1;
    bool synced_ = false;
    bool sinkFound_ = false;
    bool failed_ = false;
    std::string error_;  // why, once failed
    pw_stream_state state_ = PW_STREAM_STATE_UNCONNECTED;

    // The graph's timeline, seen from the data thread: a cycle that starts elsewhere than
    // where the last one ended was missed. A second call within one cycle (a converter in
    // front of the stream asking for more) is the same cycle, not a miss.
    spa_io_position* position_ = nullptr;
    std::uint64_t cyclePosition_ = 0;
    std::uint64_t nextPosition_ = 0;
    LatencyAdapter latencyAdapter_{{smallestLatencyFrames, largestLatencyFrames, 0}};
    std::atomic<int> latencyFrames_ = smallestLatencyFrames;  // asked for, or to be asked for
};

}  // namespace winmm
