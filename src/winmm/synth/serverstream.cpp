/*
 * Feeds a sound server from the engine: its separate left and right samples are rendered in chunks
 * and woven into one buffer.
 */
#include "serverstream.h"

#include "debuglog.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>

namespace winmm {

ServerStream::ServerStream(SynthEngine& engine, std::string_view name, int sampleRate, int bufferFrames)
    : engine_(engine), name_(name), sampleRate_(sampleRate), bufferFrames_(bufferFrames)
{
}

void ServerStream::setPlaying(bool playing)
{
    // Only the change from playing to stopped is logged, so repeated failures give one line.
    if (playing_.exchange(playing) && !playing)
        debugLine("audio: " + std::string(name_) + " stopped playing");
}

void ServerStream::renderInterleaved(float* out, int frames)
{
    while (frames > 0) {
        // A longer request takes several passes through the same two buffers.
        const int chunk = std::min(frames, chunkFrames);
        engine_.render(chunk, left_.data(), right_.data());
        for (int i = 0; i < chunk; ++i) {
            *out++ = left_[i];
            *out++ = right_[i];
        }
        frames -= chunk;
    }
}

// Must be called on the thread to be raised.
void raiseToRealtimePriority()
{
    sched_param parameters{};
    parameters.sched_priority = 50;
    pthread_setschedparam(pthread_self(), SCHED_FIFO, &parameters);  // not allowed: stays as it is
}

}  // namespace winmm
