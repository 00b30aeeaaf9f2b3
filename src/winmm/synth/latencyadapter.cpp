/*
 * Raises a stream's latency after two close misses and lowers it after clean spells, on a clock
 * moved only by audio played and pauses reported. The caller passes in the latency in force; an
 * empty result means keep it.
 */
#include "latencyadapter.h"

#include "streamtimings.h"

#include <algorithm>
#include <chrono>

namespace winmm {
namespace {

std::uint64_t microseconds(std::chrono::milliseconds time)
{
    return static_cast<std::uint64_t>(std::chrono::microseconds(time).count());
}

}  // namespace

std::optional<int> LatencyAdapter::missed(int latencyFrames)
{
    const bool soonAfterAnother = lastMiss_.has_value() && nowMicroseconds_ - *lastMiss_ <= microseconds(missWindow);
    steadySince_ = nowMicroseconds_;
    if (!soonAfterAnother || latencyFrames >= steps_.largestFrames) {
        lastMiss_ = nowMicroseconds_;
        return std::nullopt;
    }
    lastMiss_.reset();  // the next step up needs two misses of its own
    const int more = steps_.stepFrames == 0 ? latencyFrames * 2 : latencyFrames + steps_.stepFrames;
    return std::min(more, steps_.largestFrames);
}

std::optional<int> LatencyAdapter::played(std::uint64_t frames, int rate, int latencyFrames)
{
    if (rate <= 0)
        return std::nullopt;
    // Rounds down: 256 frames at 48000 Hz count as 5333 microseconds.
    nowMicroseconds_ += frames * 1'000'000 / static_cast<std::uint64_t>(rate);
    return afterCleanSpells(latencyFrames);
}

std::optional<int> LatencyAdapter::resumed(std::chrono::microseconds pause, int latencyFrames)
{
    nowMicroseconds_ += static_cast<std::uint64_t>(pause.count());
    return afterCleanSpells(latencyFrames);
}

std::optional<int> LatencyAdapter::afterCleanSpells(int latencyFrames)
{
    int latency = latencyFrames;
    // One long pause can take several steps: with stepFrames 0, three clean spells bring 1024 down
    // to 128 if smallestFrames allows it.
    while (latency > steps_.smallestFrames && nowMicroseconds_ - steadySince_ >= microseconds(cleanSpell)) {
        const int less = steps_.stepFrames == 0 ? latency / 2 : latency - steps_.stepFrames;
        latency = std::max(less, steps_.smallestFrames);
        steadySince_ += microseconds(cleanSpell);
    }
    if (latency == latencyFrames)
        return std::nullopt;
    // Drops the unfinished part of a spell, so the next step down needs a whole one at the new
    // latency.
    steadySince_ = nowMicroseconds_;
    return latency;
}

}  // namespace winmm
