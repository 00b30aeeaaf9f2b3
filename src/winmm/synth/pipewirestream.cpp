// Connecting the native PipeWire stream: the core, a look for an audio sink, then the stream,
// each within the set-up time.

#include "pipewirestream.h"

#include "audiostreams.h"
#include "loadedlibraries.h"
#include "pipewiresetup.h"
#include "streamtimings.h"

#include <spa/param/audio/format-utils.h>
#include <spa/utils/result.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>

namespace winmm {
namespace {

// Nanoseconds, as pw_thread_loop_get_time takes them. Each awaitSetup starts its own span, so the
// two waits of a connection can take twice this together.
constexpr std::int64_t setupTimeoutNs = std::chrono::nanoseconds(streamSetupTimeout).count();

}  // namespace

// The rate and buffer size passed here are starting values: onParamChanged puts in the negotiated
// rate, and startStream the graph's quantum.
PipeWireStream::PipeWireStream(SynthEngine& engine)
    : PlaybackStream(engine, pipeWireStreams.name, SynthEngine::sampleRate, smallestLatencyFrames, pauseAfterSeconds)
{
}

PipeWireStream::~PipeWireStream()
{
    // Before the teardown, so that a state change reported while the stream is destroyed finds it
    // no longer playing and logs nothing.
    closing();
    if (loop_ == nullptr)
        return;
    // The loop's thread may be in a callback that uses these members; the lock keeps it out while
    // they go. The stream and the registry belong to the core, so they go before it.
    pipeWire().pw_thread_loop_lock(loop_);
    if (stream_ != nullptr) {
        pipeWire().pw_stream_destroy(stream_);
        stream_ = nullptr;  // a change of latency or a pause the data thread asked for may still come
    }
    if (registry_ != nullptr) {
        spa_hook_remove(&registryListener_);
        pipeWire().pw_proxy_destroy(reinterpret_cast<pw_proxy*>(registry_));
    }
    if (core_ != nullptr) {
        spa_hook_remove(&coreListener_);
        pipeWire().pw_core_disconnect(core_);
    }
    pipeWire().pw_thread_loop_unlock(loop_);
    // Without the lock: stopping joins the loop's thread, which may need the lock to finish. The
    // context runs on the loop, so it is destroyed once the thread has ended but before the loop
    // itself.
    pipeWire().pw_thread_loop_stop(loop_);
    if (context_ != nullptr)
        pipeWire().pw_context_destroy(context_);
    pipeWire().pw_thread_loop_destroy(loop_);
}

// Goes from the cheapest check to the dearest and returns at the first failure. Whatever was made
// by then stays in the members, and the destructor frees it, skipping what is still null.
std::string PipeWireStream::open()
{
    const std::filesystem::path socket = pipeWireSocket();
    // A PipeWire that does not run costs no client set-up (tens of milliseconds of
    // configuration and modules).
    if (socket.empty())
        return "no runtime folder to look for PipeWire's socket in (XDG_RUNTIME_DIR is not set)";
    // With an error_code, a folder that cannot be read counts as no socket instead of throwing.
    if (std::error_code error; !std::filesystem::exists(socket, error))
        return "no PipeWire socket at " + socket.string();
    if (pipeWireLibrary() == nullptr)
        return "PipeWire's client library does not load";
    initialisePipeWire();
    loop_ = pipeWire().pw_thread_loop_new("miditest-pw", nullptr);
    if (loop_ == nullptr)
        return std::string("pw_thread_loop_new: ") + std::strerror(errno);
    // The client's real-time configuration: PipeWire's data thread renders at real-time priority.
    context_ =
        pipeWire().pw_context_new(pipeWire().pw_thread_loop_get_loop(loop_),
                                  pipeWire().pw_properties_new(PW_KEY_CONFIG_NAME, "client-rt.conf", nullptr), 0);
    if (context_ == nullptr)
        return std::string("pw_context_new: ") + std::strerror(errno);
    if (const int result = pipeWire().pw_thread_loop_start(loop_); result < 0)
        return std::string("pw_thread_loop_start: ") + spa_strerror(result);

    // The loop's thread is running from here on, so members shared with its callbacks are touched
    // under the lock. The waits inside connect release it while they sleep, which lets the
    // callbacks run.
    pipeWire().pw_thread_loop_lock(loop_);
    std::string reason = connect();
    // Still under the lock: otherwise a failure reported just after connect succeeded could set
    // playing to false and be overwritten with true here.
    setPlaying(reason.empty());
    pipeWire().pw_thread_loop_unlock(loop_);
    return reason;
}

// With the loop locked.
std::string PipeWireStream::connect()
{
    core_ = pipeWire().pw_context_connect(context_, nullptr, 0);
    if (core_ == nullptr)
        return std::string("cannot connect to PipeWire: ") + std::strerror(errno);
    if (std::string reason = findAudioSink(); !reason.empty())
        return reason;
    return startStream();
}

// With the loop locked: lists PipeWire's nodes and looks for an audio sink among them.
std::string PipeWireStream::findAudioSink()
{
    // The event tables are members because the listeners keep pointers to them instead of copies.
    coreEvents_.version = PW_VERSION_CORE_EVENTS;
    coreEvents_.done = onCoreDone;
    coreEvents_.error = onCoreError;
    pw_core_add_listener(core_, &coreListener_, &coreEvents_, this);
    registry_ = pw_core_get_registry(core_, PW_VERSION_REGISTRY, 0);
    if (registry_ == nullptr)
        return std::string("pw_core_get_registry: ") + std::strerror(errno);
    registryEvents_.version = PW_VERSION_REGISTRY_EVENTS;
    registryEvents_.global = onGlobal;
    pw_registry_add_listener(registry_, &registryListener_, &registryEvents_, this);
    // The server answers in order, so the reply to this sync follows the announcements of the
    // nodes that already exist. Once synced_ is set, a sinkFound_ still false means there is no
    // sink.
    syncSeq_ = pw_core_sync(core_, PW_ID_CORE, 0);
    if (std::string reason = awaitSetup([this] { return synced_; }); !reason.empty())
        return reason;
    return sinkFound_ ? "" : "PipeWire has no audio sink";
}

// With the loop locked: connects the stream to the default sink and waits for it to run.
std::string PipeWireStream::startStream()
{
    pw_properties* properties = playbackProperties(latencyFrames_, pipeWireDefaultRate);
    if (properties == nullptr)
        return std::string("pw_properties_new: ") + std::strerror(errno);
    stream_ = pipeWire().pw_stream_new(core_, "Synthesizer", properties);  // takes the properties
    if (stream_ == nullptr)
        return std::string("pw_stream_new: ") + std::strerror(errno);
    streamEvents_.version = PW_VERSION_STREAM_EVENTS;
    streamEvents_.state_changed = onStateChanged;
    streamEvents_.param_changed = onParamChanged;
    streamEvents_.io_changed = onIoChanged;
    streamEvents_.process = onProcess;
    // Added before the stream connects, so that no state, format or position change is missed.
    pipeWire().pw_stream_add_listener(stream_, &streamListener_, &streamEvents_, this);

    // The format is built inside this array, which therefore has to last until pw_stream_connect
    // has read it.
    std::uint8_t buffer[512];
    const spa_pod* parameters[] = {playbackFormat(buffer)};
    if (parameters[0] == nullptr)
        return "the stream's format does not fit its buffer";
    // AUTOCONNECT has the stream linked to a sink without naming one, MAP_BUFFERS makes the
    // buffers' memory addressable for onProcess, and RT_PROCESS runs onProcess on the data thread.
    const auto flags = static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS |
                                                    PW_STREAM_FLAG_RT_PROCESS);
    if (const int result = pipeWire().pw_stream_connect(stream_, PW_DIRECTION_OUTPUT, PW_ID_ANY, flags, parameters, 1);
        result < 0)
        return std::string("pw_stream_connect: ") + spa_strerror(result);
    if (std::string reason = awaitSetup([this] { return state_ == PW_STREAM_STATE_STREAMING; }); !reason.empty())
        return reason;
    // The graph's quantum, in frames of the stream's rate (a converter may stand between).
    if (const spa_io_position* position = position_; position != nullptr && position->clock.rate.denom != 0)
        setBufferFrames(static_cast<int>(position->clock.duration * position->clock.rate.num * sampleRate() /
                                         position->clock.rate.denom));
    // For example, a quantum of 1024 at a graph rate of 1/48000 is stored as 940 frames for a
    // stream at 44100, the fraction cut off. Without a position, the buffer size stays as it was.
    return {};
}

template <typename Done>
std::string PipeWireStream::awaitSetup(Done done)
{
    timespec deadline{};
    // One absolute deadline for the whole wait: waking up for an unrelated signal does not extend
    // it.
    if (const int result = pipeWire().pw_thread_loop_get_time(loop_, &deadline, setupTimeoutNs); result < 0)
        return std::string("pw_thread_loop_get_time: ") + spa_strerror(result);
    // A wake-up proves nothing by itself, so both conditions are looked at again each time.
    while (!done() && !failed_) {
        if (pipeWire().pw_thread_loop_timed_wait_full(loop_, &deadline) == -ETIMEDOUT)
            return "PipeWire did not answer within " + std::to_string(streamSetupTimeout.count()) + " s";
    }
    // A failure outweighs done(): when both hold, the error is returned.
    return failed_ ? error_ : "";
}

void PipeWireStream::onCoreDone(void* self, std::uint32_t id, int seq)
{
    auto& stream = *static_cast<PipeWireStream*>(self);
    // Only the reply to findAudioSink's own sync counts, told by its sequence number.
    if (id == PW_ID_CORE && seq == stream.syncSeq_) {
        stream.synced_ = true;
        pipeWire().pw_thread_loop_signal(stream.loop_, false);
    }
}

void PipeWireStream::onCoreError(void* self, std::uint32_t id, int, int res, const char*)
{
    auto& stream = *static_cast<PipeWireStream*>(self);
    // EPIPE on the core means the connection is gone. Other errors pass without effect here;
    // failed_ is not reset, so the stream stays failed.
    if (id == PW_ID_CORE && res == -EPIPE) {
        stream.failed_ = true;
        stream.error_ = "the connection to PipeWire ended";
        stream.setPlaying(false);
        pipeWire().pw_thread_loop_signal(stream.loop_, false);
    }
}

void PipeWireStream::onGlobal(void* self, std::uint32_t, std::uint32_t, const char* type, std::uint32_t,
                              const spa_dict* properties)
{
    // The registry announces objects of every kind, such as ports, links and clients; only nodes
    // carry the media class looked for.
    if (std::strcmp(type, PW_TYPE_INTERFACE_Node) != 0 || properties == nullptr)
        return;
    const char* mediaClass = spa_dict_lookup(properties, PW_KEY_MEDIA_CLASS);
    if (mediaClass != nullptr && std::strcmp(mediaClass, "Audio/Sink") == 0)
        static_cast<PipeWireStream*>(self)->sinkFound_ = true;
}

void PipeWireStream::onStateChanged(void* self, pw_stream_state, pw_stream_state state, const char* error)
{
    auto& stream = *static_cast<PipeWireStream*>(self);
    stream.state_ = state;
    // The member starts as UNCONNECTED, but being told of a change to it means the stream has lost
    // its connection.
    if (state == PW_STREAM_STATE_ERROR || state == PW_STREAM_STATE_UNCONNECTED) {
        stream.failed_ = true;
        stream.error_ = std::string("the stream stopped: ") +
                        (error != nullptr ? error : pipeWire().pw_stream_state_as_string(state));
        stream.setPlaying(false);
    }
    // On each change, so that startStream's wait sees both STREAMING and a failure at once.
    pipeWire().pw_thread_loop_signal(stream.loop_, false);
}

void PipeWireStream::onParamChanged(void* self, std::uint32_t id, const spa_pod* param)
{
    // A null param means the format was cleared; the last rate then stays in place.
    spa_audio_info_raw format{};
    if (id == SPA_PARAM_Format && param != nullptr && spa_format_audio_raw_parse(param, &format) >= 0 &&
        format.rate != 0)
        static_cast<PipeWireStream*>(self)->setSampleRate(static_cast<int>(format.rate));
}

void PipeWireStream::onIoChanged(void* self, std::uint32_t id, void* area, std::uint32_t)
{
    // PipeWire passes a null area when it takes the position away, so readers check position_
    // before use.
    if (id == SPA_IO_Position)
        static_cast<PipeWireStream*>(self)->position_ = static_cast<spa_io_position*>(area);
}

const AudioStreamKind pipeWireStreams{"pipewire", openStream<PipeWireStream>};

}  // namespace winmm
