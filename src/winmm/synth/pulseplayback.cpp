// The PulseAudio stream at play: it writes what the server asks for, asks for more latency
// where the server runs out of audio and for less after a clean spell (latencyadapter.h), and
// is corked while the synthesizer is silent. A corked stream still sets how far ahead the
// server's sink renders, and the note that uncorks it waits behind that: so while corked the
// stream asks for the smallest latency, and as it plays again for the latency a clean spell as
// long as the pause would have brought it to. The silence written before the cork is still in
// the server's buffer; it is dropped as the stream plays again, so that the note that woke the
// stream is the first thing the server plays.

#include "debuglog.h"
#include "loadedlibraries.h"
#include "pulsestream.h"

#include <algorithm>
#include <chrono>
#include <string>

namespace winmm {

pa_buffer_attr PulseStream::bufferFor(int latencyFrames)
{
    const auto bytes = [](int frames) { return static_cast<std::uint32_t>(frames * streamFrameBytes); };
    pa_buffer_attr buffer{};
    buffer.maxlength = static_cast<std::uint32_t>(-1);
    buffer.tlength = bytes(latencyFrames);
    buffer.prebuf = bytes(requestFrames);
    buffer.minreq = bytes(requestFrames);
    buffer.fragsize = static_cast<std::uint32_t>(-1);
    return buffer;
}

void PulseStream::askLatency(int frames)
{
    const pa_buffer_attr buffer = bufferFor(frames);
    pa_operation* operation = pulse().pa_stream_set_buffer_attr(stream_, &buffer, nullptr, nullptr);
    if (operation == nullptr) {
        debugLine(lastError("audio: pulseaudio cannot change its latency"));
        return;
    }
    pulse().pa_operation_unref(operation);
    latencyFrames_ = frames;
    debugLine("audio: " + std::string(name()) + " asks for " + std::to_string(frames) + " frames of latency");
}

void PulseStream::onBufferChanged(pa_stream* pulseStream, void* self)
{
    if (const pa_buffer_attr* granted = pulse().pa_stream_get_buffer_attr(pulseStream))  // what the server made of it
        static_cast<PulseStream*>(self)->setBufferFrames(static_cast<int>(granted->tlength / streamFrameBytes));
}

// In the write callback, with the loop locked.
void PulseStream::pauseStream()
{
    if (pa_operation* operation = pulse().pa_stream_cork(stream_, 1, nullptr, nullptr)) {
        pulse().pa_operation_unref(operation);
        reportPause();
        pausedAt_ = std::chrono::steady_clock::now();
        latencyBeforePause_ = latencyFrames_;
        if (latencyFrames_ != firstLatencyFrames)
            askLatency(firstLatencyFrames);
    }
}

void PulseStream::resumeStream()
{
    pulse().pa_threaded_mainloop_lock(loop_);
    // A message can wake the stream just as it was about to pause, before any cork went out.
    if (pausedAt_.has_value()) {
        const auto pause =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - *pausedAt_);
        const int wanted = latencyAdapter_.resumed(pause, latencyBeforePause_).value_or(latencyBeforePause_);
        if (wanted != latencyFrames_)
            askLatency(wanted);
        // Quiet for seconds before the cork and woken before the message that wakes it is
        // queued: all the buffer holds is silence.
        if (pa_operation* operation = pulse().pa_stream_flush(stream_, nullptr, nullptr))
            pulse().pa_operation_unref(operation);
        else
            debugLine(lastError("audio: pulseaudio cannot drop the silence from before the pause"));
        pausedAt_.reset();
    }
    if (pa_operation* operation = pulse().pa_stream_cork(stream_, 0, nullptr, nullptr))
        pulse().pa_operation_unref(operation);
    else
        debugLine(lastError("audio: pulseaudio cannot play the stream again"));
    pulse().pa_threaded_mainloop_unlock(loop_);
}

void PulseStream::onWrite(pa_stream* pulseStream, std::size_t bytes, void* self)
{
    auto& stream = *static_cast<PulseStream*>(self);
    if (!stream.priorityRaised_) {
        raiseToRealtimePriority();
        stream.priorityRaised_ = true;
    }
    while (bytes >= streamFrameBytes) {
        void* data = nullptr;
        std::size_t size = bytes;
        if (pulse().pa_stream_begin_write(pulseStream, &data, &size) < 0 || data == nullptr)
            return;
        const auto frames = static_cast<int>(std::min(size, bytes) / streamFrameBytes);
        stream.renderInterleaved(static_cast<float*>(data), frames);
        const std::size_t written = static_cast<std::size_t>(frames) * streamFrameBytes;
        if (pulse().pa_stream_write(pulseStream, data, written, nullptr, 0, PA_SEEK_RELATIVE) < 0)
            return;
        bytes -= written;
        if (auto wanted = stream.latencyAdapter_.played(frames, stream.sampleRate(), stream.latencyFrames_))
            stream.askLatency(*wanted);
    }
}

void PulseStream::onUnderflow(pa_stream*, void* self)
{
    auto& stream = *static_cast<PulseStream*>(self);
    stream.countUnderrun();
    // A paused stream runs out of audio by design.
    if (stream.paused())
        return;
    if (auto wanted = stream.latencyAdapter_.missed(stream.latencyFrames_))
        stream.askLatency(*wanted);
}

}  // namespace winmm
