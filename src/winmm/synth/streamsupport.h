#pragma once
// What the streams of the sound servers and devices share: their timing, the rendering of the
// engine's audio into interleaved samples, and the priority of the threads that render it.

#include "synthengine.h"

#include <algorithm>
#include <vector>

namespace winmm {

// One period of audio: what a stream asks the engine for at a time (2.9 ms at 44.1 kHz).
inline constexpr int streamPeriodFrames = 128;
// Stereo, 32-bit float samples.
inline constexpr int streamChannels = 2;
inline constexpr int streamFrameBytes = streamChannels * static_cast<int>(sizeof(float));

// Renders the engine's audio as interleaved stereo (left, right, left, ...), any number of
// frames at a time.
class InterleavedRenderer {
public:
    explicit InterleavedRenderer(SynthEngine& engine) : engine_(engine), left_(chunkFrames), right_(chunkFrames) {}

    void render(float* out, int frames)
    {
        while (frames > 0) {
            const int chunk = std::min(frames, chunkFrames);
            engine_.render(chunk, left_.data(), right_.data());
            for (int i = 0; i < chunk; ++i) {
                *out++ = left_[i];
                *out++ = right_[i];
            }
            frames -= chunk;
        }
    }

private:
    static constexpr int chunkFrames = 1024;
    SynthEngine& engine_;
    std::vector<float> left_;
    std::vector<float> right_;
};

// Gives the calling thread real-time scheduling where the system allows it, so that a busy
// machine does not starve the audio; elsewhere the thread keeps its priority.
void raiseToRealtimePriority();

}  // namespace winmm
