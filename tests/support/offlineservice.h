#pragma once
// A fixture for tests that listen to the service: the mapper opens the built-in synthesizer
// with the system's soundfont, playing into an offline sink that renders only when asked, as
// long as the test's stand-in sound server is up. A test fails when FluidSynth reports an
// error during it: something asked of it did not happen.

#include "mmsystem.h"
#include "offlinesink.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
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
    // The stretch from and to these times of what listen returned, at the sink's rate.
    std::vector<float> part(const std::vector<float>& samples, double from, double to) const;
    winmm::OfflineSink& sink() { return *sink_; }
    // The server quits: its sink stops playing, and no new one opens until it is back.
    void serverQuits();
    // Sinks asked for so far.
    int opens();

    HMIDIOUT handle{};
    // The rate of the sinks that open from now on.
    int sinkRate = static_cast<int>(sampleRate);
    bool serverUp = true;

private:
    // The handle's sink opens on the service's own thread: the fixture waits for it, so that
    // every test starts with the server's answer in.
    void awaitFirstOpening();

    std::mutex openingMutex_;
    std::condition_variable opened_;
    int opens_ = 0;
    std::vector<HMIDIOUT> handles_;
    winmm::OfflineSink* sink_ = nullptr;
    std::uint64_t libraryErrorsBefore_ = 0;
};
