#pragma once
// A sink without an audio device: the synthesizer renders only when asked, into memory. Tests
// and benchmarks listen through it to exactly what the service plays.

#include "audiosink.h"
#include "synthengine.h"

#include <vector>

namespace winmm {

struct StereoBuffer {
    std::vector<float> left;
    std::vector<float> right;
};

class OfflineSink final : public AudioSink {
public:
    static constexpr int periodFrames = 256;

    explicit OfflineSink(SynthEngine& engine, int sampleRate = SynthEngine::sampleRate)
        : engine_(engine), sampleRate_(sampleRate)
    {
    }

    // Renders at least this many frames more, in whole periods.
    void render(int frames);
    // Everything rendered since the last take, including what the engine rendered while it
    // caught up with a burst of events.
    StereoBuffer take();

    // The sink stops playing for good, as when a sound server quits.
    void stop() { playing_ = false; }

    int sampleRate() const override { return sampleRate_; }
    bool playing() const override { return playing_; }
    std::uint64_t underruns() const override { return 0; }
    bool renderOnWait() override;

private:
    void appendPeriod();

    SynthEngine& engine_;
    int sampleRate_;
    bool playing_ = true;
    StereoBuffer recorded_;
};

}  // namespace winmm
