#pragma once
// A fixture for tests that listen to the service: the mapper opens the built-in synthesizer
// with the system's soundfont, playing into an offline sink that renders only when asked. A
// test fails when FluidSynth reports an error during it: something asked of it did not happen.

#include "mmsystem.h"
#include "offlinesink.h"

#include <gtest/gtest.h>

#include <span>

class OfflineService : public ::testing::Test {
public:
    static constexpr double sampleRate = 44100;

protected:
    void SetUp() override;
    void TearDown() override;

    // Opens one more handle on the mapper; fails the test when it does not open.
    HMIDIOUT open();
    // Renders this much more and returns the left channel (the synthesizer is centred).
    std::vector<float> listen(double seconds);
    winmm::OfflineSink& sink() { return *sink_; }

    HMIDIOUT handle{};

private:
    std::vector<HMIDIOUT> opened_;
    winmm::OfflineSink* sink_ = nullptr;
    std::uint64_t libraryErrorsBefore_ = 0;
};
