// The synthesizer on ALSA's default device, written period by period from a thread of the
// stream's own. An underrun is counted and played through; any other error that the device
// does not recover from (it was unplugged) stops the stream for good.

#include "audiostreams.h"
#include "librarylogs.h"
#include "playbackstream.h"

#include <alsa/asoundlib.h>

#include <atomic>
#include <string>
#include <thread>

namespace winmm {
namespace {

constexpr const char* deviceName = "default";
// Four periods of 128 frames (2.9 ms at 44.1 kHz) of buffer: a device has no server in front of
// it to smooth out a late wake-up.
constexpr int askedPeriodFrames = 128;
constexpr int bufferPeriods = 4;
constexpr unsigned bufferMicroseconds = bufferPeriods * askedPeriodFrames * 1'000'000u / SynthEngine::sampleRate;

class AlsaStream final : public PlaybackStream {
public:
    explicit AlsaStream(SynthEngine& engine)
        : PlaybackStream(engine, alsaStreams.name, SynthEngine::sampleRate, bufferPeriods * askedPeriodFrames)
    {
    }
    ~AlsaStream() override;

    // Why the stream does not play; nothing when it does.
    std::string open();

private:
    void writeUntilStopped();
    // Writes one period; false when the device has failed for good.
    bool write(snd_pcm_uframes_t frames);

    snd_pcm_t* pcm_ = nullptr;
    std::vector<float> period_;
    std::atomic<bool> stopping_ = false;
    std::thread writer_;
};

AlsaStream::~AlsaStream()
{
    closing();
    stopping_ = true;
    if (writer_.joinable())
        writer_.join();
    if (pcm_ != nullptr)
        snd_pcm_close(pcm_);
}

std::string AlsaStream::open()
{
    routeAlsaLogs();  // ALSA's diagnostics (no such device, say) stay off the terminal
    const auto failed = [](const char* what, int error) { return std::string(what) + ": " + snd_strerror(error); };
    // A device held by another program answers at once instead of making the open wait.
    if (const int error = snd_pcm_open(&pcm_, deviceName, SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK); error < 0) {
        pcm_ = nullptr;
        return failed("cannot open the default device", error);
    }
    if (const int error = snd_pcm_nonblock(pcm_, 0); error < 0)
        return failed("snd_pcm_nonblock", error);
    if (const int error = snd_pcm_set_params(pcm_, SND_PCM_FORMAT_FLOAT, SND_PCM_ACCESS_RW_INTERLEAVED, streamChannels,
                                             SynthEngine::sampleRate, 1, bufferMicroseconds);
        error < 0)
        return failed("the default device cannot play stereo float samples at 44.1 kHz", error);
    snd_pcm_uframes_t bufferFrames = 0;
    snd_pcm_uframes_t periodFrames = 0;
    if (const int error = snd_pcm_get_params(pcm_, &bufferFrames, &periodFrames); error < 0)
        return failed("snd_pcm_get_params", error);
    if (periodFrames == 0)
        return "the default device has no period size";
    // Playing starts, and starts again after an underrun, as soon as one period is written.
    snd_pcm_sw_params_t* software = nullptr;
    snd_pcm_sw_params_alloca(&software);
    if (const int error = snd_pcm_sw_params_current(pcm_, software); error < 0)
        return failed("snd_pcm_sw_params_current", error);
    if (const int error = snd_pcm_sw_params_set_start_threshold(pcm_, software, periodFrames); error < 0)
        return failed("snd_pcm_sw_params_set_start_threshold", error);
    if (const int error = snd_pcm_sw_params(pcm_, software); error < 0)
        return failed("snd_pcm_sw_params", error);
    setBufferFrames(static_cast<int>(bufferFrames));
    period_.resize(periodFrames * streamChannels);
    setPlaying(true);
    writer_ = std::thread([this] { writeUntilStopped(); });
    return {};
}

void AlsaStream::writeUntilStopped()
{
    raiseToRealtimePriority();
    const auto frames = static_cast<snd_pcm_uframes_t>(period_.size() / streamChannels);
    while (!stopping_) {
        renderInterleaved(period_.data(), static_cast<int>(frames));
        if (!write(frames)) {
            setPlaying(false);
            return;
        }
    }
    snd_pcm_drop(pcm_);
}

bool AlsaStream::write(snd_pcm_uframes_t frames)
{
    const float* data = period_.data();
    while (frames > 0 && !stopping_) {
        const snd_pcm_sframes_t written = snd_pcm_writei(pcm_, data, frames);
        if (written >= 0) {
            data += written * streamChannels;
            frames -= static_cast<snd_pcm_uframes_t>(written);
            continue;
        }
        if (written == -EPIPE)
            countUnderrun();
        if (snd_pcm_recover(pcm_, static_cast<int>(written), 1) < 0)
            return false;
    }
    return true;
}

}  // namespace

const AudioStreamKind alsaStreams{"alsa", openStream<AlsaStream>};

}  // namespace winmm
