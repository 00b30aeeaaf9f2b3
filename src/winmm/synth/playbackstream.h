#pragma once
// What every playback stream holds, whether it plays through a sound server or straight on a
// device: the engine it renders, its name, the rate and buffer it plays with, whether it still
// plays and how often its output ran out of audio; and the timing and thread priority the
// streams share.

#include "audiosink.h"
#include "opening.h"
#include "synthengine.h"

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace winmm {

// Stereo, 32-bit float samples.
inline constexpr int streamChannels = 2;
inline constexpr int streamFrameBytes = streamChannels * static_cast<int>(sizeof(float));

class PlaybackStream : public AudioSink {
public:
    PlaybackStream(const PlaybackStream&) = delete;
    PlaybackStream& operator=(const PlaybackStream&) = delete;

    int sampleRate() const final { return sampleRate_; }
    bool playing() const final { return playing_; }
    std::uint64_t underruns() const final { return underruns_; }
    void wake() final;
    // The output's name in the table of audio outputs.
    std::string_view name() const { return name_; }
    // Frames of audio between the engine and the server's or device's output.
    int bufferFrames() const { return bufferFrames_; }

protected:
    // How long the synthesizer is quiet before a stream pauses, unless the stream says otherwise.
    static constexpr int defaultPauseAfterSeconds = 3;

    PlaybackStream(SynthEngine& engine, std::string_view name, int sampleRate, int bufferFrames,
                   int pauseAfterSeconds = defaultPauseAfterSeconds);

    SynthEngine& engine() { return engine_; }
    // Renders the engine's audio as interleaved stereo (left, right, left, ...), any number of
    // frames at a time; on the audio thread. Once the synthesizer has been quiet for a few
    // seconds it asks the stream to pause (pauseStream), and the next message resumes it
    // (resumeStream): a silent stream then costs neither the program nor the server anything.
    void renderInterleaved(float* out, int frames);
    // On the audio thread, once paused() is true: pauses the stream, now or from the stream's
    // own loop (where paused() may have turned false by then). A stream that cannot pause
    // plays on.
    virtual void pauseStream() {}
    // On a caller's thread, once paused() has turned false: plays again, after any pause
    // that pauseStream started.
    virtual void resumeStream() {}
    bool paused() const { return paused_; }
    // What a stream that paused says in the debug log, off the audio thread.
    void reportPause() const;

    void setSampleRate(int rate) { sampleRate_ = rate; }
    void setBufferFrames(int frames) { bufferFrames_ = frames; }
    // A stream that played and stops (its server went away, say) says so in the debug log.
    void setPlaying(bool playing);
    // First thing a stream's destructor does: closed by the service, it stops playing without
    // a word in the debug log.
    void closing() { playing_ = false; }
    void countUnderrun() { underruns_.fetch_add(1, std::memory_order_relaxed); }

private:
    static constexpr int chunkFrames = 1024;

    bool quietLongEnough() const;

    SynthEngine& engine_;
    std::string_view name_;
    int pauseAfterSeconds_;
    std::atomic<int> sampleRate_;
    std::atomic<int> bufferFrames_;
    std::atomic<bool> playing_ = false;
    std::atomic<std::uint64_t> underruns_ = 0;
    std::atomic<bool> paused_ = false;
    std::vector<float> left_ = std::vector<float>(chunkFrames);
    std::vector<float> right_ = std::vector<float>(chunkFrames);
};

// Makes a stream of this kind for the engine and opens it: Stream::open answers why the stream
// does not play, or nothing when it does.
template <typename Stream>
Opening<PlaybackStream> openStream(SynthEngine& engine)
{
    auto stream = std::make_unique<Stream>(engine);
    if (std::string reason = stream->open(); !reason.empty())
        return declined<PlaybackStream>(std::move(reason));
    return {std::move(stream), {}};
}

// Gives the calling thread real-time scheduling where the system allows it, so that a busy
// machine does not starve the audio; elsewhere the thread keeps its priority.
void raiseToRealtimePriority();

}  // namespace winmm
