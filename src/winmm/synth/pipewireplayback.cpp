// The PipeWire stream at play: it renders each cycle on PipeWire's data thread, asks for twice
// the latency where its work overruns cycles and for half after a clean spell
// (latencyadapter.h), and is set inactive once the synthesizer has been silent for long enough.

#include "debuglog.h"
#include "loadedlibraries.h"
#include "pipewirestream.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>

namespace winmm {

void PipeWireStream::onProcess(void* self)
{
    auto& stream = *static_cast<PipeWireStream*>(self);
    const auto began = std::chrono::steady_clock::now();
    pw_buffer* buffer = pipeWire().pw_stream_dequeue_buffer(stream.stream_);
    if (buffer == nullptr)
        return;
    spa_data& data = buffer->buffer->datas[0];
    if (data.data != nullptr) {
        auto frames = static_cast<std::uint32_t>(data.maxsize / streamFrameBytes);
        if (buffer->requested != 0)
            frames = std::min(frames, static_cast<std::uint32_t>(buffer->requested));
        stream.renderInterleaved(static_cast<float*>(data.data), static_cast<int>(frames));
        data.chunk->offset = 0;
        data.chunk->stride = streamFrameBytes;
        data.chunk->size = frames * streamFrameBytes;
    }
    pipeWire().pw_stream_queue_buffer(stream.stream_, buffer);
    stream.followCycle(std::chrono::steady_clock::now() - began);
}

void PipeWireStream::followCycle(std::chrono::nanoseconds work)
{
    const spa_io_position* position = position_;
    if (position == nullptr)
        return;
    const std::uint64_t cycle = position->clock.position;
    if (nextPosition_ != 0 && cycle == cyclePosition_)
        return;
    if (nextPosition_ != 0 && cycle != nextPosition_)
        countUnderrun();
    // A cycle missed because a thread woke late (the graph's driver, or this one) misses as
    // much for every client at this quantum, the server's own included: no sign that the
    // stream's is too small. A cycle whose work took longer than the cycle itself is.
    const int latency = latencyFrames_;
    const int graphRate = position->clock.rate.denom != 0 ? static_cast<int>(position->clock.rate.denom) : sampleRate();
    const std::chrono::nanoseconds cycleLength(position->clock.duration * 1'000'000'000 /
                                               static_cast<std::uint64_t>(graphRate));
    const std::optional<int> wanted = work > cycleLength
                                          ? latencyAdapter_.missed(latency)
                                          : latencyAdapter_.played(position->clock.duration, graphRate, latency);
    if (wanted.has_value()) {
        latencyFrames_ = *wanted;
        invokeOnLoop(applyLatency);
    }
    cyclePosition_ = cycle;
    nextPosition_ = cycle + position->clock.duration;
}

void PipeWireStream::invokeOnLoop(spa_invoke_func_t function)
{
    pw_loop_invoke(pipeWire().pw_thread_loop_get_loop(loop_), function, 0, nullptr, 0, false, this);
}

int PipeWireStream::applyLatency(spa_loop*, bool, std::uint32_t, const void*, std::size_t, void* self)
{
    auto& stream = *static_cast<PipeWireStream*>(self);
    const int frames = stream.latencyFrames_;
    const std::string latency = std::to_string(frames) + "/" + std::to_string(stream.sampleRate());
    const spa_dict_item items[] = {SPA_DICT_ITEM_INIT(PW_KEY_NODE_LATENCY, latency.c_str())};
    const spa_dict properties = SPA_DICT_INIT_ARRAY(items);
    if (stream.stream_ != nullptr && pipeWire().pw_stream_update_properties(stream.stream_, &properties) >= 0) {
        stream.setBufferFrames(frames);
        debugLine("audio: " + std::string(stream.name()) + " asks for a quantum of " + latency);
    }
    return 0;
}

void PipeWireStream::pauseStream()
{
    invokeOnLoop(pauseIfStillQuiet);
}

int PipeWireStream::pauseIfStillQuiet(spa_loop*, bool, std::uint32_t, const void*, std::size_t, void* self)
{
    auto& stream = *static_cast<PipeWireStream*>(self);
    if (stream.paused() && stream.stream_ != nullptr && pipeWire().pw_stream_set_active(stream.stream_, false) >= 0)
        stream.reportPause();
    return 0;
}

void PipeWireStream::resumeStream()
{
    pipeWire().pw_thread_loop_lock(loop_);
    if (stream_ != nullptr)
        pipeWire().pw_stream_set_active(stream_, true);
    pipeWire().pw_thread_loop_unlock(loop_);
}

}  // namespace winmm
