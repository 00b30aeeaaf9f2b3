// Where messages go while clients subscribe and leave, heard from the synthesizer through the
// loopback card and seen by aseqdump: every message exactly once, and no note left sounding.

#include "openhandle.h"
#include "sequencerpeers.h"
#include "synthesizerchecks.h"

#include <string>
#include <vector>

namespace {

using Routing = OpenHandle;

// Numbered messages: control change 16 with the number as its value, inaudible.
DWORD numbered(int n)
{
    return 0x000010B0u | static_cast<DWORD>(n) << 16;
}

std::vector<std::string> numberedEvents(int first, int last)
{
    std::vector<std::string> events;
    for (int n = first; n <= last; ++n)
        events.push_back("Control change 0, controller 16, value " + std::to_string(n));
    return events;
}

void sendNumbered(HMIDIOUT handle, int first, int last)
{
    for (int n = first; n <= last; ++n)
        ASSERT_EQ(midiOutShortMsg(handle, numbered(n)), MMSYSERR_NOERROR) << n;
}

TEST_F(Routing, FollowsTheSubscriptionsWithEveryMessageDeliveredOnce)
{
    sendAll({organOnChannel0, 0x00644590});
    expectTone(69);  // no subscriber: the synthesizer
    sendAll({0x00004580});

    EventDump first, second;
    sendNumbered(handle, 0, 9);
    first.subscribe();
    sendNumbered(handle, 10, 19);
    second.subscribe();
    sendNumbered(handle, 20, 29);
    first.unsubscribe();
    sendNumbered(handle, 30, 39);
    sendAll({0x00644890});
    expectSilence();  // the note went to the subscriber alone
    sendAll({0x00004880});
    second.unsubscribe();
    sendNumbered(handle, 40, 49);
    sendAll({0x00644590});
    expectTone(69);  // the last subscriber has gone: the synthesizer again
    sendAll({0x00004580});

    first.expectExactly(numberedEvents(10, 29));
    auto expectedSecond = numberedEvents(20, 39);
    expectedSecond.push_back("Note on 0, note 72, velocity 100");
    expectedSecond.push_back("Note off 0, note 72, velocity 0");
    second.expectExactly(expectedSecond);
}

TEST_F(Routing, NoteOffReachesTheSynthesizerHoldingTheNoteAfterASubscriberConnected)
{
    sendAll({organOnChannel0, 0x00644590});
    expectTone(69);
    EventDump dump;
    dump.subscribe();
    sendAll({0x00004580});
    expectSilence();
    dump.expectExactly({});  // the note off belongs to the synthesizer
}

TEST_F(Routing, ResetSilencesTheSynthesizerAndSendsSustainOffAndAllNotesOffToSubscribers)
{
    sendAll({organOnChannel0, 0x00644590});
    expectTone(69);
    EventDump dump;
    dump.subscribe();
    ASSERT_EQ(midiOutReset(handle), MMSYSERR_NOERROR);
    expectSilence();
    dump.expectExactly(resetEvents());
}

TEST_F(Routing, CloseDeliversEverythingSentAndReleasesTheNotesLeftSounding)
{
    EventDump dump;
    dump.subscribe();
    constexpr int count = 150;  // fewer than a subscriber's queue holds
    for (int n = 0; n < count; ++n)
        ASSERT_EQ(midiOutShortMsg(handle, numbered(n % 128)), MMSYSERR_NOERROR) << n;
    sendAll({0x00403C90, 0x00403E91});
    ASSERT_EQ(midiOutClose(handle), MMSYSERR_NOERROR);
    handle = {};

    std::vector<std::string> expected;
    for (int n = 0; n < count; ++n)
        expected.push_back("Control change 0, controller 16, value " + std::to_string(n % 128));
    for (const char* event : {"Note on 0, note 60, velocity 64", "Note on 1, note 62, velocity 64",
                              "Note off 0, note 60, velocity 0", "Note off 1, note 62, velocity 0"})
        expected.push_back(event);
    dump.expectExactly(expected);
}

}  // namespace
