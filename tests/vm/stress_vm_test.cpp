// Subscribers that die or stop reading while the service sends: every call returns with a
// code, and no message that could not be delivered is answered as sent.

#include "openhandle.h"
#include "sequencerpeers.h"

#include <algorithm>
#include <csignal>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using Stress = OpenHandle;

constexpr int burstMessages = 100'000;

TEST_F(Stress, SubscriberKilledInTheMiddleOfABurst)
{
    Subscription through("Midi Through:0");  // a kernel-side subscriber that stays
    EventDump dump;
    dump.subscribe();
    std::map<MMRESULT, int> beforeKill, afterKill;
    for (int i = 0; i < burstMessages; ++i) {
        if (i == burstMessages / 3) {
            dump.process().signal(SIGKILL);
            ASSERT_EQ(dump.process().wait(), 128 + SIGKILL);
        }
        const DWORD key = 36 + i / 2 % 48;
        const DWORD word = (i % 2 == 0 ? 0x00640090u : 0x00000080u) | (i % 16) | key << 8;
        ++(i < burstMessages / 3 ? beforeKill : afterKill)[midiOutShortMsg(handle, word)];
    }
    std::cout << "answers before the kill:";
    for (const auto& [result, count] : beforeKill)
        std::cout << " " << count << " x " << result;
    std::cout << "\n";
    // aseqdump's output is not read during the burst, so it falls behind and its queue fills:
    // those messages are answered as not delivered. Once it is gone, Midi Through takes all.
    for (const auto& [result, count] : beforeKill)
        EXPECT_TRUE(result == MMSYSERR_NOERROR || result == MIDIERR_NOTREADY) << result << " x" << count;
    EXPECT_GT(beforeKill[MMSYSERR_NOERROR], 0);
    EXPECT_EQ(afterKill, (std::map<MMRESULT, int>{{MMSYSERR_NOERROR, burstMessages - burstMessages / 3}}));
    EXPECT_EQ(midiOutReset(handle), MMSYSERR_NOERROR);
}

TEST_F(Stress, SubscriberThatStopsReadingNeverHoldsUpACallNorGetsAFailedMessage)
{
    EventDump dump;
    dump.subscribe();
    sendAll({0x00000090 | 60 << 8 | 100 << 16});
    ASSERT_EQ(dump.events(1), std::vector<std::string>{"Note on 0, note 60, velocity 100"});

    dump.process().signal(SIGSTOP);
    // Pitch bends numbered by their value; ten times what the subscriber's queue holds.
    std::vector<int> delivered;
    int failed = 0;
    for (int value = 0; value < 2000; ++value) {
        const MMRESULT result = midiOutShortMsg(handle, 0xE0u | (value & 0x7F) << 8 | (value >> 7) << 16);
        if (result == MMSYSERR_NOERROR)
            delivered.push_back(value - 8192);
        else
            EXPECT_EQ(result, MIDIERR_NOTREADY) << value;
        failed += result != MMSYSERR_NOERROR;
    }
    std::cout << delivered.size() << " answered as sent, " << failed << " as not delivered\n";
    EXPECT_GT(failed, 0) << "the subscriber's queue never filled";
    dump.process().signal(SIGCONT);

    // What arrives is a part of what was answered as sent, in order. (The kernel empties a
    // subscriber's queue when it has overflowed, so not all of it need arrive.)
    const std::set<std::string> answeredSent = [&] {
        std::set<std::string> events;
        for (int value : delivered)
            events.insert("Pitch bend 0, value " + std::to_string(value));
        return events;
    }();
    const auto arrived = dump.eventsUntilQuiet(2s);
    std::cout << arrived.size() << " arrived once the subscriber read again\n";
    for (const std::string& event : arrived)
        EXPECT_TRUE(answeredSent.contains(event)) << event << " arrived though its call failed";
    EXPECT_TRUE(std::is_sorted(arrived.begin(), arrived.end(), [](const std::string& a, const std::string& b) {
        return std::stoi(a.substr(a.rfind(' '))) < std::stoi(b.substr(b.rfind(' ')));
    }));

    // The subscriber reads again: messages reach it again.
    sendAll({0x00000080 | 60 << 8});
    dump.expectExactly({"Note off 0, note 60, velocity 0"});
}

}  // namespace
