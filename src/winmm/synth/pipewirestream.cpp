// The synthesizer as a native PipeWire playback stream. PipeWire's PulseAudio service keeps
// at least 16 ms between a client and the graph; a native stream asks the graph for a short
// quantum and renders into it on PipeWire's real-time thread, at the graph's own rate where
// the synthesizer can (no converter in between, one render per cycle). The stream is only used
// where PipeWire has an audio sink (a PipeWire that serves only video leaves the audio to
// PulseAudio), and it stops for good when the connection to PipeWire ends.

#include "audiostreams.h"
#include "serverstream.h"

#include <pipewire/pipewire.h>
#include <spa/param/audio/format-utils.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>

namespace winmm {
namespace {

constexpr const char* applicationName = "MIDI Test";
// The latency the stream asks for, two periods: PipeWire makes it a quantum of 256 frames
// (5.3 ms at 48 kHz). One period cuts the call-to-sound time (6 against 9 ms) but misses a
// cycle about every 100 ms on a busy machine, whose scheduler wakes real-time threads that
// late; two miss about one in 4 seconds.
constexpr int quantumFrames = 2 * streamPeriodFrames;
// A PipeWire that takes longer than this to answer or to start the stream is not used.
constexpr std::int64_t setupTimeoutNs = 3'000'000'000;

// Whether PipeWire's socket is there, found as libpipewire finds it: a PipeWire that does
// not run costs no client set-up (tens of milliseconds of configuration and modules).
bool pipeWireSocketExists()
{
    const char* remote = std::getenv("PIPEWIRE_REMOTE");
    const std::string name = remote != nullptr && *remote != '\0' ? remote : "pipewire-0";
    if (name.front() == '/')
        return std::filesystem::exists(name);
    for (const char* variable : {"PIPEWIRE_RUNTIME_DIR", "XDG_RUNTIME_DIR"}) {
        if (const char* folder = std::getenv(variable); folder != nullptr && *folder != '\0')
            return std::filesystem::exists(std::filesystem::path(folder) / name);
    }
    return false;
}

void initialisePipeWire()
{
    static std::once_flag once;
    std::call_once(once, [] {
        pw_init(nullptr, nullptr);
        // PipeWire's own messages stay off the program's terminal unless the user asks for them.
        if (std::getenv("PIPEWIRE_DEBUG") == nullptr)
            pw_log_set_level(SPA_LOG_LEVEL_NONE);
    });
}

class PipeWireStream final : public ServerStream {
public:
    explicit PipeWireStream(SynthEngine& engine)
        : ServerStream(engine, "pipewire", SynthEngine::sampleRate, quantumFrames)
    {
    }
    ~PipeWireStream() override;

    bool open();

private:
    bool hasAudioSink();
    bool startStream();
    // With the loop locked: waits until done() or the time for setup is up.
    template <typename Done>
    bool awaitSetup(Done done);

    static void onCoreDone(void* self, std::uint32_t id, int seq);
    static void onCoreError(void* self, std::uint32_t id, int seq, int res, const char* message);
    static void onGlobal(void* self, std::uint32_t id, std::uint32_t permissions, const char* type,
                         std::uint32_t version, const spa_dict* properties);
    static void onStateChanged(void* self, pw_stream_state old, pw_stream_state state, const char* error);
    static void onParamChanged(void* self, std::uint32_t id, const spa_pod* param);
    static void onIoChanged(void* self, std::uint32_t id, void* area, std::uint32_t size);
    static void onProcess(void* self);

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
    pw_stream_state state_ = PW_STREAM_STATE_UNCONNECTED;

    // The graph's timeline, seen from the data thread: a cycle that starts elsewhere than
    // where the last one ended was missed. A second call within one cycle (a converter in
    // front of the stream asking for more) is the same cycle, not a miss.
    spa_io_position* position_ = nullptr;
    std::uint64_t cyclePosition_ = 0;
    std::uint64_t nextPosition_ = 0;
};

PipeWireStream::~PipeWireStream()
{
    if (loop_ == nullptr)
        return;
    pw_thread_loop_lock(loop_);
    if (stream_ != nullptr)
        pw_stream_destroy(stream_);
    if (registry_ != nullptr) {
        spa_hook_remove(&registryListener_);
        pw_proxy_destroy(reinterpret_cast<pw_proxy*>(registry_));
    }
    if (core_ != nullptr) {
        spa_hook_remove(&coreListener_);
        pw_core_disconnect(core_);
    }
    pw_thread_loop_unlock(loop_);
    pw_thread_loop_stop(loop_);
    if (context_ != nullptr)
        pw_context_destroy(context_);
    pw_thread_loop_destroy(loop_);
}

bool PipeWireStream::open()
{
    if (!pipeWireSocketExists())
        return false;
    initialisePipeWire();
    loop_ = pw_thread_loop_new("miditest-pw", nullptr);
    if (loop_ == nullptr)
        return false;
    // The client's real-time configuration: PipeWire's data thread renders at real-time priority.
    context_ = pw_context_new(pw_thread_loop_get_loop(loop_), pw_properties_new(PW_KEY_CONFIG_NAME, "client-rt.conf", nullptr), 0);
    if (context_ == nullptr || pw_thread_loop_start(loop_) < 0)
        return false;

    pw_thread_loop_lock(loop_);
    core_ = pw_context_connect(context_, nullptr, 0);  // null at once where PipeWire does not run
    const bool started = core_ != nullptr && hasAudioSink() && startStream();
    setPlaying(started);
    pw_thread_loop_unlock(loop_);
    return started;
}

// With the loop locked: lists PipeWire's nodes and looks for an audio sink among them.
bool PipeWireStream::hasAudioSink()
{
    coreEvents_.version = PW_VERSION_CORE_EVENTS;
    coreEvents_.done = onCoreDone;
    coreEvents_.error = onCoreError;
    pw_core_add_listener(core_, &coreListener_, &coreEvents_, this);
    registry_ = pw_core_get_registry(core_, PW_VERSION_REGISTRY, 0);
    if (registry_ == nullptr)
        return false;
    registryEvents_.version = PW_VERSION_REGISTRY_EVENTS;
    registryEvents_.global = onGlobal;
    pw_registry_add_listener(registry_, &registryListener_, &registryEvents_, this);
    syncSeq_ = pw_core_sync(core_, PW_ID_CORE, 0);
    return awaitSetup([this] { return synced_; }) && sinkFound_;
}

// With the loop locked: connects the stream to the default sink and waits for it to run.
bool PipeWireStream::startStream()
{
    const std::string latency = std::to_string(quantumFrames) + "/" + std::to_string(SynthEngine::sampleRate);
    pw_properties* properties =
        pw_properties_new(PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY, "Playback", PW_KEY_MEDIA_ROLE, "Music",
                          PW_KEY_APP_NAME, applicationName, PW_KEY_APP_ICON_NAME, "miditest", PW_KEY_NODE_NAME,
                          applicationName, PW_KEY_NODE_LATENCY, latency.c_str(), nullptr);
    if (properties == nullptr)
        return false;
    stream_ = pw_stream_new(core_, "Synthesizer", properties);  // takes the properties
    if (stream_ == nullptr)
        return false;
    streamEvents_.version = PW_VERSION_STREAM_EVENTS;
    streamEvents_.state_changed = onStateChanged;
    streamEvents_.param_changed = onParamChanged;
    streamEvents_.io_changed = onIoChanged;
    streamEvents_.process = onProcess;
    pw_stream_add_listener(stream_, &streamListener_, &streamEvents_, this);

    // Any rate the synthesizer renders at: PipeWire picks the graph's own where it is one,
    // and puts a converter in front of the stream where it is not.
    constexpr int pipeWireDefaultRate = 48000;
    std::uint8_t buffer[512];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
    const std::uint32_t positions[] = {SPA_AUDIO_CHANNEL_FL, SPA_AUDIO_CHANNEL_FR};
    spa_pod_frame frame{};
    spa_pod_builder_push_object(&builder, &frame, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat);
    spa_pod_builder_add(&builder, SPA_FORMAT_mediaType, SPA_POD_Id(SPA_MEDIA_TYPE_audio), SPA_FORMAT_mediaSubtype,
                        SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), SPA_FORMAT_AUDIO_format, SPA_POD_Id(SPA_AUDIO_FORMAT_F32),
                        SPA_FORMAT_AUDIO_rate,
                        SPA_POD_CHOICE_RANGE_Int(pipeWireDefaultRate, SynthEngine::lowestSampleRate,
                                                 SynthEngine::highestSampleRate),
                        SPA_FORMAT_AUDIO_channels, SPA_POD_Int(streamChannels), SPA_FORMAT_AUDIO_position,
                        SPA_POD_Array(sizeof positions[0], SPA_TYPE_Id, streamChannels, positions), 0);
    const spa_pod* parameters[] = {static_cast<const spa_pod*>(spa_pod_builder_pop(&builder, &frame))};
    const auto flags =
        static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS | PW_STREAM_FLAG_RT_PROCESS);
    if (parameters[0] == nullptr || pw_stream_connect(stream_, PW_DIRECTION_OUTPUT, PW_ID_ANY, flags, parameters, 1) < 0)
        return false;
    if (!awaitSetup([this] { return state_ == PW_STREAM_STATE_STREAMING; }))
        return false;
    if (position_ != nullptr && position_->clock.duration != 0)  // the quantum the graph runs at
        setBufferFrames(static_cast<int>(position_->clock.duration));
    return true;
}

template <typename Done>
bool PipeWireStream::awaitSetup(Done done)
{
    timespec deadline{};
    if (pw_thread_loop_get_time(loop_, &deadline, setupTimeoutNs) < 0)
        return false;
    while (!done() && !failed_) {
        if (pw_thread_loop_timed_wait_full(loop_, &deadline) == -ETIMEDOUT)
            return false;
    }
    return !failed_;
}

void PipeWireStream::onCoreDone(void* self, std::uint32_t id, int seq)
{
    auto& stream = *static_cast<PipeWireStream*>(self);
    if (id == PW_ID_CORE && seq == stream.syncSeq_) {
        stream.synced_ = true;
        pw_thread_loop_signal(stream.loop_, false);
    }
}

void PipeWireStream::onCoreError(void* self, std::uint32_t id, int, int res, const char*)
{
    auto& stream = *static_cast<PipeWireStream*>(self);
    if (id == PW_ID_CORE && res == -EPIPE) {  // the connection to PipeWire ended
        stream.failed_ = true;
        stream.setPlaying(false);
        pw_thread_loop_signal(stream.loop_, false);
    }
}

void PipeWireStream::onGlobal(void* self, std::uint32_t, std::uint32_t, const char* type, std::uint32_t,
                              const spa_dict* properties)
{
    if (std::strcmp(type, PW_TYPE_INTERFACE_Node) != 0 || properties == nullptr)
        return;
    const char* mediaClass = spa_dict_lookup(properties, PW_KEY_MEDIA_CLASS);
    if (mediaClass != nullptr && std::strcmp(mediaClass, "Audio/Sink") == 0)
        static_cast<PipeWireStream*>(self)->sinkFound_ = true;
}

void PipeWireStream::onStateChanged(void* self, pw_stream_state, pw_stream_state state, const char*)
{
    auto& stream = *static_cast<PipeWireStream*>(self);
    stream.state_ = state;
    if (state == PW_STREAM_STATE_ERROR || state == PW_STREAM_STATE_UNCONNECTED) {
        stream.failed_ = true;
        stream.setPlaying(false);
    }
    pw_thread_loop_signal(stream.loop_, false);
}

void PipeWireStream::onParamChanged(void* self, std::uint32_t id, const spa_pod* param)
{
    spa_audio_info_raw format{};
    if (id == SPA_PARAM_Format && param != nullptr && spa_format_audio_raw_parse(param, &format) >= 0 &&
        format.rate != 0)
        static_cast<PipeWireStream*>(self)->setSampleRate(static_cast<int>(format.rate));
}

void PipeWireStream::onIoChanged(void* self, std::uint32_t id, void* area, std::uint32_t)
{
    if (id == SPA_IO_Position)
        static_cast<PipeWireStream*>(self)->position_ = static_cast<spa_io_position*>(area);
}

void PipeWireStream::onProcess(void* self)
{
    auto& stream = *static_cast<PipeWireStream*>(self);
    pw_buffer* buffer = pw_stream_dequeue_buffer(stream.stream_);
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
    pw_stream_queue_buffer(stream.stream_, buffer);

    if (const spa_io_position* position = stream.position_; position != nullptr) {
        const std::uint64_t cycle = position->clock.position;
        if (stream.nextPosition_ == 0 || cycle != stream.cyclePosition_) {
            if (stream.nextPosition_ != 0 && cycle != stream.nextPosition_)
                stream.countUnderrun();
            stream.cyclePosition_ = cycle;
            stream.nextPosition_ = cycle + position->clock.duration;
        }
    }
}

}  // namespace

std::unique_ptr<AudioSink> openPipeWireStream(SynthEngine& engine)
{
    return openStream<PipeWireStream>(engine);
}

}  // namespace winmm
