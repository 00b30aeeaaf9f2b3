// A stream's latency grows only where misses come close together, and comes back after a
// clean spell, in the stream's own audio time.

#include "latencyadapter.h"
#include "streamtimings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

namespace {

// Drives a LatencyAdapter by hand through its three inputs: frames played, a miss, and a pause
// that ended. Each answers the latency to change to, or nullopt to stay. The adapter is told the
// current latency on every call, so the tests pass the new value themselves after a change. No
// clock is read: time passes only through the frame counts and pause lengths handed in, which
// makes the results exact and repeatable.
constexpr int rate = 48000;
// Smallest, largest, step. A step of 0 means doubling and halving: 64, 128, 256 and so on up to
// 1024.
constexpr winmm::LatencySteps doubling{64, 1024, 0};
// Here the step is added or taken away: 192, 256, 320 and so on up to 2048.
constexpr winmm::LatencySteps bySteps{192, 2048, 64};

std::uint64_t framesIn(std::chrono::milliseconds time)
{
    // Multiplies before dividing, so that parts of a second survive: 500 ms give 500 * 48000 /
    // 1000 = 24000 frames.
    return static_cast<std::uint64_t>(time.count()) * rate / 1000;
}

// Plays this long in cycles of 64 frames at the latency; the last latency asked for.
std::optional<int> play(winmm::LatencyAdapter& adapter, std::chrono::milliseconds time, int latency)
{
    std::optional<int> wanted;
    // Rounds up to whole cycles, so at least the time asked for is played; 24000 frames are 375
    // cycles. The latency passed in stays the same even after the adapter asks for another.
    for (std::uint64_t played = 0; played < framesIn(time); played += 64)
        if (auto asked = adapter.played(64, rate, latency))
            wanted = asked;
    return wanted;
}

struct MissCase {
    const char* name;
    winmm::LatencySteps steps;
    int latency;
    std::chrono::milliseconds between;  // from the first miss to the second
    std::optional<int> wanted;          // after the second
};

TEST(LatencyAdapter, OnlyASecondMissSoonAfterTheFirstAsksForAStepMore)
{
    using namespace std::chrono_literals;
    // Doubling 512 would give 1024, so the last case shows the cap at a largest value of 1000 that
    // is no power of two.
    const MissCase cases[] = {
        {"doubles", doubling, 64, 500ms, 128},
        {"adds a step", bySteps, 192, 500ms, 256},
        {"at the edge of the window", doubling, 128, winmm::missWindow, 256},
        {"too far apart", doubling, 64, winmm::missWindow + 100ms, std::nullopt},
        {"at the largest already", doubling, 1024, 10ms, std::nullopt},
        {"never beyond the largest", {64, 1000, 0}, 512, 10ms, 1000},
    };
    for (const MissCase& c : cases) {
        winmm::LatencyAdapter adapter(c.steps);
        // The answer is ignored: this only puts clean play before the first miss.
        play(adapter, 1s, c.latency);
        EXPECT_EQ(adapter.missed(c.latency), std::nullopt) << c.name << ": one miss alone";
        play(adapter, c.between, c.latency);
        EXPECT_EQ(adapter.missed(c.latency), c.wanted) << c.name;
    }
}

TEST(LatencyAdapter, EachStepUpNeedsTwoMissesOfItsOwn)
{
    winmm::LatencyAdapter adapter(doubling);
    EXPECT_EQ(adapter.missed(64), std::nullopt);
    EXPECT_EQ(adapter.missed(64), 128);
    // The pair that led to 128 is used up, so this miss counts as a first one again although it
    // follows at once.
    EXPECT_EQ(adapter.missed(128), std::nullopt);
    EXPECT_EQ(adapter.missed(128), 256);
}

TEST(LatencyAdapter, AStepLessAfterEachCleanSpellDownToTheSmallest)
{
    using namespace std::chrono_literals;
    winmm::LatencyAdapter adapter(bySteps);
    adapter.missed(320);
    EXPECT_EQ(play(adapter, winmm::cleanSpell - 100ms, 320), std::nullopt) << "a miss starts the spell again";
    // The spell's missing 100 ms are made up here, and 320 goes down by one step of 64 to 256.
    EXPECT_EQ(play(adapter, 200ms, 320), 256);
    EXPECT_EQ(play(adapter, winmm::cleanSpell, 256), 192);
    EXPECT_EQ(play(adapter, 2 * winmm::cleanSpell, 192), std::nullopt) << "never below the smallest";

    winmm::LatencyAdapter halving(doubling);
    EXPECT_EQ(play(halving, winmm::cleanSpell + 10ms, 512), 256);
}

TEST(LatencyAdapter, APauseCountsAsACleanSpellOfItsLength)
{
    using namespace std::chrono_literals;
    struct PauseCase {
        const char* name;
        winmm::LatencySteps steps;
        int latency;
        std::chrono::microseconds pause;
        std::optional<int> wanted;
    };
    // One call answers for the whole pause: three spells take 448 down by 3 * 64 to 256, and two
    // spells halve 512 twice to 128.
    const PauseCase cases[] = {
        {"shorter than a spell", bySteps, 448, winmm::cleanSpell - 1ms, std::nullopt},
        {"one spell, one step", bySteps, 448, winmm::cleanSpell, 384},
        {"a step for each spell", bySteps, 448, 3 * winmm::cleanSpell + 1ms, 256},
        {"down to the smallest and no further", bySteps, 448, 30s, 192},
        {"halving", doubling, 512, 2 * winmm::cleanSpell, 128},
        {"at the smallest already", doubling, 64, 30s, std::nullopt},
    };
    for (const PauseCase& c : cases) {
        winmm::LatencyAdapter adapter(c.steps);
        // A miss just before the pause must not keep the pause from counting in full.
        adapter.missed(c.latency);
        EXPECT_EQ(adapter.resumed(c.pause, c.latency), c.wanted) << c.name;
    }
}

TEST(LatencyAdapter, AMissBeforeAPauseIsNotSoonBeforeOneAfterIt)
{
    using namespace std::chrono_literals;
    winmm::LatencyAdapter adapter(doubling);
    EXPECT_EQ(adapter.missed(64), std::nullopt);
    // 64 is the smallest already, so the pause changes no latency; what it does is put the first
    // miss outside the window.
    EXPECT_EQ(adapter.resumed(winmm::missWindow + 1ms, 64), std::nullopt);
    EXPECT_EQ(adapter.missed(64), std::nullopt);
    EXPECT_EQ(adapter.missed(64), 128) << "two misses after it still ask for more";
}

TEST(LatencyAdapter, TimeIsTheAudioPlayedAtItsOwnRate)
{
    using namespace std::chrono_literals;
    winmm::LatencyAdapter adapter(doubling);
    // A cleanSpell's worth of frames at 48 kHz is more than a cleanSpell at 96 kHz.
    const auto frames = framesIn(winmm::cleanSpell);
    // At 96 kHz the same frames last half as long, so this call fills half a spell and the next
    // one completes it, halving 128 to 64.
    EXPECT_EQ(adapter.played(frames, 2 * rate, 128), std::nullopt);
    EXPECT_EQ(adapter.played(frames, 2 * rate, 128), 64);
    // A rate of 0 must be taken without dividing by it.
    EXPECT_EQ(adapter.played(frames, 0, 128), std::nullopt) << "no rate, no time";
}

}  // namespace
