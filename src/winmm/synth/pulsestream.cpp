// The synthesizer as a PulseAudio playback stream, served by PulseAudio or by PipeWire's
// PulseAudio service. The server asks for audio on the stream's own thread; the stream
// stops for good when the connection ends (the server quit or was killed).

#include "audiostreams.h"
#include "clientname.h"
#include "debuglog.h"
#include "playbackstream.h"

#include <pulse/pulseaudio.h>

#include <atomic>
#include <cstdlib>
#include <optional>
#include <string>

namespace winmm {
namespace {

// A server that takes longer than this to connect or to set up the stream is not used.
constexpr pa_usec_t setupTimeoutUsec = 3 * PA_USEC_PER_SEC;

// The latency the stream asks for, the whole way to the speaker: it starts short, as the
// server's own sinks do, grows by a step each time the server runs out of audio, and comes
// back a step after a clean spell. The server asks for audio in requests of at least minreq,
// and starts playing (after an underrun too) once it has that much.
constexpr int firstLatencyFrames = 192;
constexpr int latencyStepFrames = 64;
constexpr int largestLatencyFrames = 2048;
constexpr int requestFrames = 64;
constexpr int cleanSpellSeconds = 10;

pa_buffer_attr bufferFor(int latencyFrames)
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

// Where PulseAudio's client library looks for the server first, for the debug log: a stale
// PULSE_SERVER is a common reason for no sound.
std::string serverLookedFor()
{
    const auto setting = [](const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr && *value != '\0' ? std::optional<std::string>(value) : std::nullopt;
    };
    if (const auto server = setting("PULSE_SERVER"))
        return *server + " (PULSE_SERVER)";
    if (const auto runtime = setting("PULSE_RUNTIME_PATH"))
        return *runtime + "/native";
    if (const auto runtime = setting("XDG_RUNTIME_DIR"))
        return *runtime + "/pulse/native";
    return "the default address";
}

class PulseStream final : public PlaybackStream {
public:
    explicit PulseStream(SynthEngine& engine)
        : PlaybackStream(engine, pulseStreams.name, SynthEngine::sampleRate, firstLatencyFrames)
    {
    }
    ~PulseStream() override;

    // Why the stream does not play; nothing when it does.
    std::string open();

private:
    enum class Setup { Waiting, Ready, Failed };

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
    // In the loop's thread.
    int latencyFrames_ = firstLatencyFrames;
    std::int64_t cleanFrames_ = 0;  // written since the last underrun or change of latency
};

PulseStream::~PulseStream()
{
    closing();
    if (loop_ == nullptr)
        return;
    pa_threaded_mainloop_lock(loop_);
    if (stream_ != nullptr) {
        pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
    }
    if (context_ != nullptr) {
        pa_context_disconnect(context_);
        pa_context_unref(context_);
    }
    pa_threaded_mainloop_unlock(loop_);
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
}

std::string PulseStream::open()
{
    loop_ = pa_threaded_mainloop_new();
    if (loop_ == nullptr)
        return "pa_threaded_mainloop_new failed";
    pa_proplist* properties = pa_proplist_new();
    if (properties == nullptr)
        return "pa_proplist_new failed";
    pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, clientName);
    pa_proplist_sets(properties, PA_PROP_APPLICATION_ICON_NAME, clientIconName);
    context_ = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(loop_), clientName, properties);
    pa_proplist_free(properties);
    if (context_ == nullptr)
        return "pa_context_new failed";
    if (pa_threaded_mainloop_start(loop_) < 0)
        return "pa_threaded_mainloop_start failed";

    pa_threaded_mainloop_lock(loop_);
    std::string reason = connectContext();
    if (reason.empty())
        reason = connectStream();
    setPlaying(reason.empty());
    pa_threaded_mainloop_unlock(loop_);
    return reason;
}

// With the loop locked.
std::string PulseStream::connectContext()
{
    pa_context_set_state_callback(context_, onContextState, this);
    // Where the server is comes from the user's settings (PULSE_SERVER, client.conf); a server
    // is never started for the program.
    const std::string failure = "cannot connect to PulseAudio at " + serverLookedFor();
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return lastError(failure.c_str());
    if (std::string reason = awaitSetup(contextSetup_); !reason.empty())
        return failure + ": " + reason;
    return {};
}

// With the loop locked.
std::string PulseStream::connectStream()
{
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, SynthEngine::sampleRate, streamChannels};
    pa_proplist* properties = pa_proplist_new();
    if (properties == nullptr)
        return "pa_proplist_new failed";
    pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "music");
    stream_ = pa_stream_new_with_proplist(context_, "Synthesizer", &spec, nullptr, properties);
    pa_proplist_free(properties);
    if (stream_ == nullptr)
        return lastError("pa_stream_new");
    pa_stream_set_state_callback(stream_, onStreamState, this);
    pa_stream_set_write_callback(stream_, onWrite, this);
    pa_stream_set_underflow_callback(stream_, onUnderflow, this);
    pa_stream_set_buffer_attr_callback(stream_, onBufferChanged, this);

    const pa_buffer_attr buffer = bufferFor(latencyFrames_);
    // The latency asked for is the whole way to the speaker, the server's own part included.
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_START_UNMUTED);
    if (pa_stream_connect_playback(stream_, nullptr, &buffer, flags, nullptr, nullptr) < 0)
        return lastError("cannot connect the stream");
    if (std::string reason = awaitSetup(streamSetup_); !reason.empty())
        return "the stream did not start: " + reason;
    onBufferChanged(stream_, this);
    return {};
}

void PulseStream::askLatency(int frames)
{
    cleanFrames_ = 0;
    const pa_buffer_attr buffer = bufferFor(frames);
    pa_operation* operation = pa_stream_set_buffer_attr(stream_, &buffer, nullptr, nullptr);
    if (operation == nullptr) {
        debugLine(lastError("audio: pulseaudio cannot change its latency"));
        return;
    }
    pa_operation_unref(operation);
    latencyFrames_ = frames;
    debugLine("audio: " + std::string(name()) + " asks for " + std::to_string(frames) + " frames of latency");
}

void PulseStream::onBufferChanged(pa_stream* pulseStream, void* self)
{
    if (const pa_buffer_attr* granted = pa_stream_get_buffer_attr(pulseStream))  // what the server made of it
        static_cast<PulseStream*>(self)->setBufferFrames(static_cast<int>(granted->tlength / streamFrameBytes));
}

// In the write callback, with the loop locked.
void PulseStream::pauseStream()
{
    if (pa_operation* operation = pa_stream_cork(stream_, 1, nullptr, nullptr)) {
        pa_operation_unref(operation);
        reportPause();
    }
}

void PulseStream::resumeStream()
{
    pa_threaded_mainloop_lock(loop_);
    if (pa_operation* operation = pa_stream_cork(stream_, 0, nullptr, nullptr))
        pa_operation_unref(operation);
    pa_threaded_mainloop_unlock(loop_);
}

std::string PulseStream::awaitSetup(const std::atomic<Setup>& setup)
{
    setupTimedOut_ = false;
    pa_time_event* timeout = pa_context_rttime_new(context_, pa_rtclock_now() + setupTimeoutUsec, onSetupTimeout, this);
    if (timeout == nullptr)
        return lastError("pa_context_rttime_new");
    while (setup == Setup::Waiting && !setupTimedOut_)
        pa_threaded_mainloop_wait(loop_);
    pa_threaded_mainloop_get_api(loop_)->time_free(timeout);
    if (setup == Setup::Ready)
        return {};
    if (setupTimedOut_)
        return "no answer within " + std::to_string(setupTimeoutUsec / PA_USEC_PER_SEC) + " s";
    return pa_strerror(pa_context_errno(context_));
}

std::string PulseStream::lastError(const char* call)
{
    return std::string(call) + ": " + pa_strerror(pa_context_errno(context_));
}

void PulseStream::onSetupTimeout(pa_mainloop_api*, pa_time_event*, const timeval*, void* self)
{
    auto& stream = *static_cast<PulseStream*>(self);
    stream.setupTimedOut_ = true;
    pa_threaded_mainloop_signal(stream.loop_, 0);
}

void PulseStream::settle(std::atomic<Setup>& setup, bool ready, bool failed)
{
    if (ready) {
        setup = Setup::Ready;
    } else if (failed) {
        setup = Setup::Failed;
        setPlaying(false);
    } else {
        return;
    }
    pa_threaded_mainloop_signal(loop_, 0);
}

void PulseStream::onContextState(pa_context* context, void* self)
{
    auto& stream = *static_cast<PulseStream*>(self);
    const pa_context_state_t state = pa_context_get_state(context);
    stream.settle(stream.contextSetup_, state == PA_CONTEXT_READY, !PA_CONTEXT_IS_GOOD(state));
}

void PulseStream::onStreamState(pa_stream* pulseStream, void* self)
{
    auto& stream = *static_cast<PulseStream*>(self);
    const pa_stream_state_t state = pa_stream_get_state(pulseStream);
    stream.settle(stream.streamSetup_, state == PA_STREAM_READY, !PA_STREAM_IS_GOOD(state));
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
        if (pa_stream_begin_write(pulseStream, &data, &size) < 0 || data == nullptr)
            return;
        const auto frames = static_cast<int>(std::min(size, bytes) / streamFrameBytes);
        stream.renderInterleaved(static_cast<float*>(data), frames);
        const std::size_t written = static_cast<std::size_t>(frames) * streamFrameBytes;
        if (pa_stream_write(pulseStream, data, written, nullptr, 0, PA_SEEK_RELATIVE) < 0)
            return;
        bytes -= written;
        stream.cleanFrames_ += frames;
    }
    if (stream.latencyFrames_ > firstLatencyFrames &&
        stream.cleanFrames_ >= std::int64_t{cleanSpellSeconds} * stream.sampleRate())
        stream.askLatency(stream.latencyFrames_ - latencyStepFrames);
}

void PulseStream::onUnderflow(pa_stream*, void* self)
{
    auto& stream = *static_cast<PulseStream*>(self);
    stream.countUnderrun();
    // A paused stream runs out of audio by design.
    if (!stream.paused() && stream.latencyFrames_ < largestLatencyFrames)
        stream.askLatency(stream.latencyFrames_ + latencyStepFrames);
}

}  // namespace

const AudioStreamKind pulseStreams{"pulseaudio", openStream<PulseStream>};

}  // namespace winmm
