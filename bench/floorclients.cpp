#include "floorclients.h"

#include <jack/jack.h>
#include <pipewire/pipewire.h>
#include <pulse/simple.h>
#include <spa/param/audio/format-utils.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace {

constexpr int channels = 2;
constexpr int requestFrames = 64;

// pa_simple writing 64 frames at a time, as little queued as the server allows.
class PulseFloor final : public FloorClient {
public:
    explicit PulseFloor(std::string& why)
    {
        const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, rate, channels};
        const auto bytes = static_cast<std::uint32_t>(requestFrames * channels * sizeof(float));
        const pa_buffer_attr buffer{static_cast<std::uint32_t>(-1), bytes, bytes, bytes,
                                    static_cast<std::uint32_t>(-1)};
        int error = 0;
        simple_ =
            pa_simple_new(nullptr, "floor", PA_STREAM_PLAYBACK, nullptr, "floor", &spec, nullptr, &buffer, &error);
        if (simple_ == nullptr) {
            why = "pa_simple_new failed (" + std::to_string(error) + ")";
            return;
        }
        writer_ = std::thread([this] {
            std::vector<float> block(requestFrames * channels);
            while (!stopping_) {
                fill(block.data(), requestFrames, channels, rate);
                int error = 0;
                if (pa_simple_write(simple_, block.data(), block.size() * sizeof(float), &error) < 0)
                    return;
            }
        });
    }
    ~PulseFloor() override
    {
        stopping_ = true;
        if (writer_.joinable())
            writer_.join();
        if (simple_ != nullptr)
            pa_simple_free(simple_);
    }
    bool started() const { return simple_ != nullptr; }

private:
    static constexpr int rate = 44100;
    pa_simple* simple_ = nullptr;
    std::atomic<bool> stopping_ = false;
    std::thread writer_;
};

// A pw_stream rendering on PipeWire's real-time thread, asking for a 64-frame quantum.
class PipeWireFloor final : public FloorClient {
public:
    explicit PipeWireFloor(std::string& why)
    {
        pw_init(nullptr, nullptr);
        loop_ = pw_thread_loop_new("floor", nullptr);
        events_.version = PW_VERSION_STREAM_EVENTS;
        events_.process = onProcess;
        pw_properties* properties =
            pw_properties_new(PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY, "Playback", PW_KEY_MEDIA_ROLE, "Music",
                              PW_KEY_NODE_LATENCY, "64/48000", PW_KEY_CONFIG_NAME, "client-rt.conf", nullptr);
        stream_ = pw_stream_new_simple(pw_thread_loop_get_loop(loop_), "floor", properties, &events_, this);
        if (stream_ == nullptr) {
            why = "pw_stream_new_simple failed";
            return;
        }
        std::uint8_t buffer[256];
        spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
        spa_audio_info_raw format{};
        format.format = SPA_AUDIO_FORMAT_F32;
        format.rate = rate;
        format.channels = channels;
        const spa_pod* parameters[] = {spa_format_audio_raw_build(&builder, SPA_PARAM_EnumFormat, &format)};
        const auto flags = static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS |
                                                        PW_STREAM_FLAG_RT_PROCESS);
        if (pw_stream_connect(stream_, PW_DIRECTION_OUTPUT, PW_ID_ANY, flags, parameters, 1) < 0 ||
            pw_thread_loop_start(loop_) < 0) {
            why = "the stream did not connect";
            return;
        }
        started_ = true;
    }
    ~PipeWireFloor() override
    {
        pw_thread_loop_stop(loop_);
        if (stream_ != nullptr)
            pw_stream_destroy(stream_);
        pw_thread_loop_destroy(loop_);
    }
    bool started() const { return started_; }

private:
    static constexpr int rate = 48000;

    static void onProcess(void* self)
    {
        auto& floor = *static_cast<PipeWireFloor*>(self);
        pw_buffer* buffer = pw_stream_dequeue_buffer(floor.stream_);
        if (buffer == nullptr)
            return;
        spa_data& data = buffer->buffer->datas[0];
        if (data.data != nullptr) {
            auto frames = static_cast<int>(data.maxsize / (channels * sizeof(float)));
            if (buffer->requested != 0)
                frames = std::min(frames, static_cast<int>(buffer->requested));
            floor.fill(static_cast<float*>(data.data), frames, channels, rate);
            data.chunk->offset = 0;
            data.chunk->stride = channels * sizeof(float);
            data.chunk->size = static_cast<std::uint32_t>(frames * channels * sizeof(float));
        }
        pw_stream_queue_buffer(floor.stream_, buffer);
    }

    pw_thread_loop* loop_ = nullptr;
    pw_stream* stream_ = nullptr;
    pw_stream_events events_{};
    bool started_ = false;
};

// A JACK client whose process callback writes its port, connected to the first playback port.
class JackFloor final : public FloorClient {
public:
    explicit JackFloor(std::string& why)
    {
        client_ = jack_client_open("floor", JackNoStartServer, nullptr);
        if (client_ == nullptr) {
            why = "no JACK server";
            return;
        }
        port_ = jack_port_register(client_, "out", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        if (port_ == nullptr || jack_set_process_callback(client_, onProcess, this) != 0 ||
            jack_activate(client_) != 0) {
            why = "the client did not start";
            return;
        }
        rate_ = static_cast<int>(jack_get_sample_rate(client_));
        if (const char** playback =
                jack_get_ports(client_, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsPhysical | JackPortIsInput)) {
            if (playback[0] != nullptr)
                jack_connect(client_, jack_port_name(port_), playback[0]);
            jack_free(playback);
        }
        started_ = true;
    }
    ~JackFloor() override
    {
        if (client_ != nullptr)
            jack_client_close(client_);
    }
    bool started() const { return started_; }

private:
    static int onProcess(jack_nframes_t frames, void* self)
    {
        auto& floor = *static_cast<JackFloor*>(self);
        auto* out = static_cast<float*>(jack_port_get_buffer(floor.port_, frames));
        floor.fill(out, static_cast<int>(frames), 1, floor.rate_);
        return 0;
    }

    jack_client_t* client_ = nullptr;
    jack_port_t* port_ = nullptr;
    int rate_ = 48000;
    bool started_ = false;
};

template <typename Floor>
std::unique_ptr<FloorClient> start(std::string& why)
{
    auto floor = std::make_unique<Floor>(why);
    if (!floor->started())
        return nullptr;
    return floor;
}

}  // namespace

void FloorClient::fill(float* out, int frames, int channelCount, int rate)
{
    const bool on = on_;
    const long halfPeriod = rate / 2000;
    for (int frame = 0; frame < frames; ++frame, ++phase_) {
        const float value = on ? (phase_ / halfPeriod % 2 == 0 ? 0.5f : -0.5f) : 0.0f;
        std::fill_n(out + frame * channelCount, channelCount, value);
    }
}

std::unique_ptr<FloorClient> openFloorClient(std::string_view server, std::string& why)
{
    if (server == "pulseaudio")
        return start<PulseFloor>(why);
    if (server == "pipewire")
        return start<PipeWireFloor>(why);
    if (server == "jack")
        return start<JackFloor>(why);
    why = "no minimal client for " + std::string(server);
    return nullptr;
}
