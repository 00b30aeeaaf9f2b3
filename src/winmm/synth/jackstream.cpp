// The synthesizer as a JACK client with two output ports, connected to the first two system
// playback ports. JACK renders on its own real-time thread at the server's rate; the engine
// follows that rate. The client stops for good when the server shuts down.

#include "audiostreams.h"
#include "clientname.h"
#include "environment.h"
#include "loadedlibraries.h"
#include "playbackstream.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace winmm {
namespace {

// The server that clients of this environment connect to.
std::string jackServerName()
{
    return environmentSetting("JACK_DEFAULT_SERVER").value_or("default");
}

// Whether a JACK server may be running, from the socket every JACK server of this user keeps
// in /dev/shm (JACK 2: jack_NAME_UID_0, JACK 1: jack-UID/NAME/jack_0). libjack asked for a
// server that does not run leaves its metadata database behind in /dev/shm, and where there
// is no /dev/shm at all, prints its database's errors on the terminal. Settings that move the
// socket elsewhere leave the question to libjack.
bool jackServerMayRun()
{
    if (std::getenv("JACK_PROMISCUOUS_SERVER") != nullptr || std::getenv("JACK_TMPDIR") != nullptr)
        return true;
    const std::string server = jackServerName();
    if (server.find_first_of("/\\") != std::string::npos)
        return true;
    const std::string uid = std::to_string(getuid());
    const std::filesystem::path folder = "/dev/shm";
    std::error_code error;
    return std::filesystem::exists(folder / ("jack_" + server + "_" + uid + "_0"), error) ||
           std::filesystem::exists(folder / ("jack-" + uid) / server / "jack_0", error);
}

class JackStream final : public PlaybackStream {
public:
    explicit JackStream(SynthEngine& engine) : PlaybackStream(engine, jackStreams.name, SynthEngine::sampleRate, 0) {}
    ~JackStream() override;

    // Why the stream does not play; nothing when it does.
    std::string open();

private:
    void connectToPlayback();

    static int onProcess(jack_nframes_t frames, void* self);
    static int onXrun(void* self);
    static void onShutdown(jack_status_t, const char*, void* self);

    const JackLibrary* jack_ = nullptr;
    jack_client_t* client_ = nullptr;
    jack_port_t* left_ = nullptr;
    jack_port_t* right_ = nullptr;
};

JackStream::~JackStream()
{
    closing();
    if (client_ != nullptr)
        jack_->jack_client_close(client_);
}

std::string JackStream::open()
{
    if (!jackServerMayRun())
        return "no JACK server runs (no socket of server \"" + jackServerName() + "\" in /dev/shm)";
    jack_ = jackLibrary();
    if (jack_ == nullptr)
        return "JACK's client library does not load";
    // Only a server that runs already: JACK would otherwise start one behind the user's back.
    jack_status_t status{};
    client_ = jack_->jack_client_open(clientName, JackNoStartServer, &status);
    if (client_ == nullptr)
        return "cannot connect to JACK server \"" + jackServerName() + "\" (status " + std::to_string(status) + ")";
    // The synthesizer renders at the server's rate or not at all: at another it would be out
    // of tune.
    const auto rate = static_cast<int>(jack_->jack_get_sample_rate(client_));
    if (rate < SynthEngine::lowestSampleRate || rate > SynthEngine::highestSampleRate)
        return "the JACK server runs at " + std::to_string(rate) + " Hz, where the synthesizer cannot render";
    setSampleRate(rate);
    setBufferFrames(static_cast<int>(jack_->jack_get_buffer_size(client_)));
    left_ = jack_->jack_port_register(client_, "left", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    right_ = jack_->jack_port_register(client_, "right", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    if (left_ == nullptr || right_ == nullptr)
        return "cannot register the output ports";
    if (jack_->jack_set_process_callback(client_, onProcess, this) != 0 ||
        jack_->jack_set_xrun_callback(client_, onXrun, this) != 0)
        return "cannot set the process callbacks";
    jack_->jack_on_info_shutdown(client_, onShutdown, this);
    setPlaying(true);
    if (jack_->jack_activate(client_) != 0) {
        setPlaying(false);
        return "jack_activate failed";
    }
    connectToPlayback();
    return {};
}

// Left to the first playback port, right to the second (or the first too on a mono system). A
// system without playback ports keeps the synthesizer's ports for the user to connect.
void JackStream::connectToPlayback()
{
    const char** playback =
        jack_->jack_get_ports(client_, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsPhysical | JackPortIsInput);
    if (playback == nullptr)
        return;
    if (playback[0] != nullptr) {
        jack_->jack_connect(client_, jack_->jack_port_name(left_), playback[0]);
        jack_->jack_connect(client_, jack_->jack_port_name(right_), playback[1] != nullptr ? playback[1] : playback[0]);
    }
    jack_->jack_free(playback);
}

int JackStream::onProcess(jack_nframes_t frames, void* self)
{
    auto& stream = *static_cast<JackStream*>(self);
    auto* left = static_cast<float*>(stream.jack_->jack_port_get_buffer(stream.left_, frames));
    auto* right = static_cast<float*>(stream.jack_->jack_port_get_buffer(stream.right_, frames));
    stream.engine().render(static_cast<int>(frames), left, right);
    return 0;
}

int JackStream::onXrun(void* self)
{
    static_cast<JackStream*>(self)->countUnderrun();
    return 0;
}

void JackStream::onShutdown(jack_status_t, const char*, void* self)
{
    static_cast<JackStream*>(self)->setPlaying(false);
}

}  // namespace

const AudioStreamKind jackStreams{"jack", openStream<JackStream>};

}  // namespace winmm
