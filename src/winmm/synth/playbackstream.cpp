/*
 * Renders the engine's audio for a stream and decides when a silent stream pauses and resumes. The
 * audio thread sets the paused flag after enough quiet frames, and a caller's wake clears it; the
 * derived stream does the actual pausing and resuming. The flags and counts shared between these
 * threads are atomic, so rendering takes no lock here.
 */
#include "playbackstream.h"

#include "debuglog.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>

namespace winmm {

PlaybackStream::PlaybackStream(SynthEngine& engine, std::string_view name, int sampleRate, int bufferFrames,
                               int pauseAfterSeconds)
    : engine_(engine), name_(name), pauseAfterSeconds_(pauseAfterSeconds), sampleRate_(sampleRate),
      bufferFrames_(bufferFrames)
{
}

void PlaybackStream::reportPause() const
{
    debugLine("audio: " + std::string(name_) + " paused: the synthesizer has been silent for " +
              std::to_string(pauseAfterSeconds_) + " s");
}

void PlaybackStream::setPlaying(bool playing)
{
    // The exchange returns the old value, so only a change from playing to stopped is logged, and
    // only once.
    if (playing_.exchange(playing) && !playing)
        debugLine("audio: " + std::string(name_) + " stopped playing");
}

void PlaybackStream::renderInterleaved(float* out, int frames)
{
    while (frames > 0) {
        // The engine fills separate left and right buffers of chunkFrames each, so 2500 frames are
        // rendered as 1024, 1024 and 452.
        const int chunk = std::min(frames, chunkFrames);
        engine_.render(chunk, left_.data(), right_.data());
        for (int i = 0; i < chunk; ++i) {
            *out++ = left_[i];
            *out++ = right_[i];
        }
        frames -= chunk;
    }
    if (!paused_ && quietLongEnough()) {
        // A message arriving now clears the quiet count before it looks at paused_: either
        // the check below sees the count cleared, or the message sees the stream paused.
        paused_ = true;
        if (quietLongEnough())
            pauseStream();
        else
            paused_ = false;
    }
}

bool PlaybackStream::quietLongEnough() const
{
    // Counted in frames at the current rate: 120 s at 48000 Hz are 5,760,000 frames.
    return engine_.quietFrames() >= static_cast<std::uint64_t>(pauseAfterSeconds_) * sampleRate_;
}

void PlaybackStream::wake()
{
    // When several callers wake the stream together, the exchange lets just one of them resume it.
    if (paused_.exchange(false)) {
        resumeStream();
        debugLine("audio: " + std::string(name_) + " plays again");
    }
}

void raiseToRealtimePriority()
{
    sched_param parameters{};
    parameters.sched_priority = 50;
    pthread_setschedparam(pthread_self(), SCHED_FIFO, &parameters);  // not allowed: stays as it is
}

}  // namespace winmm
