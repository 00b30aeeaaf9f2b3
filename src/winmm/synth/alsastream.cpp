// The synthesizer on ALSA's default device, written period by period from a thread of the
// stream's own. An underrun is counted and played through; any other error that the device
// does not recover from (it was unplugged) stops the stream for good.

#include "audiostreams.h"
#include "streamsupport.h"

#include <alsa/asoundlib.h>

#include <atomic>
#include <thread>

namespace winmm {
namespace {

constexpr const char* deviceName = "default";
// Four periods of buffer: a device has no server in front of it to smooth out a late wake-up.
constexpr unsigned bufferMicroseconds = 4 * streamPeriodFrames * 1'000'000u / SynthEngine::sampleRate;

using Pcm = std::unique_ptr<snd_pcm_t, decltype(&snd_pcm_close)>;

class AlsaStream final : public AudioSink {
public:
    AlsaStream(SynthEngine& engine, Pcm pcm, snd_pcm_uframes_t periodFrames)
        : engine_(engine), renderer_(engine), pcm_(std::move(pcm)), period_(periodFrames * streamChannels)
    {
        writer_ = std::thread([this] { writeUntilStopped(); });
    }
    ~AlsaStream() override
    {
        stopping_ = true;
        writer_.join();
    }
    AlsaStream(const AlsaStream&) = delete;
    AlsaStream& operator=(const AlsaStream&) = delete;

    int sampleRate() const override { return SynthEngine::sampleRate; }
    bool playing() const override { return playing_; }
    std::uint64_t underruns() const override { return underruns_; }
    bool awaitRender(EngineLock& engineLock) override { return engine_.waitForRender(engineLock); }

private:
    void writeUntilStopped()
    {
        raiseToRealtimePriority();
        const auto frames = static_cast<snd_pcm_uframes_t>(period_.size() / streamChannels);
        while (!stopping_) {
            renderer_.render(period_.data(), static_cast<int>(frames));
            if (!write(frames)) {
                playing_ = false;
                return;
            }
        }
        snd_pcm_drop(pcm_.get());
    }

    // Writes one period; false when the device has failed for good.
    bool write(snd_pcm_uframes_t frames)
    {
        const float* data = period_.data();
        while (frames > 0 && !stopping_) {
            const snd_pcm_sframes_t written = snd_pcm_writei(pcm_.get(), data, frames);
            if (written >= 0) {
                data += written * streamChannels;
                frames -= static_cast<snd_pcm_uframes_t>(written);
                continue;
            }
            if (written == -EPIPE)
                underruns_.fetch_add(1, std::memory_order_relaxed);
            if (snd_pcm_recover(pcm_.get(), static_cast<int>(written), 1) < 0)
                return false;
        }
        return true;
    }

    SynthEngine& engine_;
    InterleavedRenderer renderer_;
    Pcm pcm_;
    std::vector<float> period_;
    std::atomic<bool> stopping_ = false;
    std::atomic<bool> playing_ = true;
    std::atomic<std::uint64_t> underruns_ = 0;
    std::thread writer_;  // last: it starts once everything else is in place
};

}  // namespace

std::unique_ptr<AudioSink> openAlsaStream(SynthEngine& engine)
{
    snd_pcm_t* opened = nullptr;
    // A device held by another program answers at once instead of making the open wait.
    if (snd_pcm_open(&opened, deviceName, SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0)
        return nullptr;
    Pcm pcm(opened, snd_pcm_close);
    snd_pcm_uframes_t bufferFrames = 0;
    snd_pcm_uframes_t periodFrames = 0;
    if (snd_pcm_nonblock(pcm.get(), 0) < 0 ||
        snd_pcm_set_params(pcm.get(), SND_PCM_FORMAT_FLOAT, SND_PCM_ACCESS_RW_INTERLEAVED, streamChannels,
                           SynthEngine::sampleRate, 1, bufferMicroseconds) < 0 ||
        snd_pcm_get_params(pcm.get(), &bufferFrames, &periodFrames) < 0 || periodFrames == 0)
        return nullptr;
    return std::make_unique<AlsaStream>(engine, std::move(pcm), periodFrames);
}

}  // namespace winmm
