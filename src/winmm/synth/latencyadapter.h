#pragma once
// How much latency a stream asks its server for: as little as its server allows, one step more
// only on evidence that the smaller size cannot hold (a second miss soon after the first; a
// single late wake-up of a busy machine is none), and a step less again after each short spell
// without a miss. It keeps time in the stream's own audio, on the thread that plays it; a
// stream's pause counts as time without a miss, so that the misses of a busy minute before it
// do not set the latency of the notes after it.

#include <chrono>
#include <cstdint>
#include <optional>

namespace winmm {

struct LatencySteps {
    int smallestFrames;
    int largestFrames;
    int stepFrames;  // added by a step up; 0: a step up doubles
};

class LatencyAdapter {
public:
    explicit LatencyAdapter(LatencySteps steps) : steps_(steps) {}

    // After a missed cycle or an underrun at this latency: the latency to ask for instead, if any.
    std::optional<int> missed(int latencyFrames);
    // After this many frames more played at this rate and latency: the latency to ask for
    // instead, if any.
    std::optional<int> played(std::uint64_t frames, int rate, int latencyFrames);
    // After the stream was paused this long at this latency: the latency to ask for as it
    // plays again, if any.
    std::optional<int> resumed(std::chrono::microseconds pause, int latencyFrames);

private:
    // A step less for each whole clean spell up to now, if any.
    std::optional<int> afterCleanSpells(int latencyFrames);

    LatencySteps steps_;
    std::uint64_t nowMicroseconds_ = 0;  // audio played so far
    std::optional<std::uint64_t> lastMiss_;
    std::uint64_t steadySince_ = 0;  // the last miss or change of latency
};

}  // namespace winmm
