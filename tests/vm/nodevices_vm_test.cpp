// The machine without one of the two outputs: no sequencer (its modules not loaded), or no
// audio output (no sound card).

#include "midiports.h"
#include "mmsystem.h"
#include "sequencerpeers.h"
#include "synthesizerchecks.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <iostream>

namespace {

TEST(NoSequencer, TheSynthesizerPlaysAloneAndOpensWithoutWaiting)
{
    ASSERT_FALSE(std::filesystem::exists("/dev/snd/seq"));
    HMIDIOUT handle{};
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(midiOutOpen(&handle, MIDI_MAPPER, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    const auto opening = std::chrono::steady_clock::now() - start;
    std::cout << "open without a sequencer: " << std::chrono::duration_cast<std::chrono::milliseconds>(opening).count()
              << " ms\n";
    // Far above the time measured in this machine: a guard against waiting for a timeout.
    EXPECT_LT(opening, 5s);
    EXPECT_EQ(midiOutSetVolume(handle, 0xFFFFFFFF), MMSYSERR_NOERROR);
    EXPECT_EQ(midiOutShortMsg(handle, organOnChannel0), MMSYSERR_NOERROR);
    EXPECT_EQ(midiOutShortMsg(handle, 0x00644590), MMSYSERR_NOERROR);
    expectTone(69);
    EXPECT_EQ(midiOutReset(handle), MMSYSERR_NOERROR);
    expectSilence();
    EXPECT_EQ(midiOutClose(handle), MMSYSERR_NOERROR);
}

TEST(NoAudio, MessagesReachingNobodyAnswerNotReadyAndSubscribersGetTheRest)
{
    ASSERT_TRUE(std::filesystem::exists("/dev/snd/seq"));
    HMIDIOUT handle{};
    ::testing::internal::CaptureStderr();
    const MMRESULT opened = midiOutOpen(&handle, MIDI_MAPPER, 0, 0, CALLBACK_NULL);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "")
        << "the sound libraries' messages reached the terminal (this machine has no /dev/shm)";
    ASSERT_EQ(opened, MMSYSERR_NOERROR) << "a subscriber may come: the sequencer port alone opens";
    EXPECT_EQ(midiOutSetVolume(handle, 0xFFFFFFFF), MMSYSERR_NOERROR) << "kept for a sound output to come";
    EXPECT_EQ(midiOutShortMsg(handle, 0x00803191), MIDIERR_NOTREADY);
    EXPECT_EQ(midiOutReset(handle), MIDIERR_NOTREADY);

    EventDump dump;
    dump.subscribe();
    EXPECT_EQ(midiOutShortMsg(handle, 0x00803191), MMSYSERR_NOERROR);
    EXPECT_EQ(midiOutReset(handle), MMSYSERR_NOERROR);
    auto expected = resetEvents();
    expected.insert(expected.begin(), "Note on 1, note 49, velocity 127");
    dump.expectExactly(expected);
    dump.unsubscribe();
    EXPECT_EQ(midiOutShortMsg(handle, 0x00003181), MIDIERR_NOTREADY);
    EXPECT_EQ(midiOutClose(handle), MMSYSERR_NOERROR);
}

TEST(NoAudio, AReceiverThatAppearsLaterGetsTheNextMessage)
{
    HMIDIOUT handle{};
    ASSERT_EQ(midiOutOpen(&handle, MIDI_MAPPER, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    winmm::chooseOutput({winmm::OutputChoice::Route::Mapper, winmm::parsePortNames("aseqdump").names});
    EXPECT_EQ(midiOutShortMsg(handle, 0x00803191), MIDIERR_NOTREADY);
    {
        EventDump dump;
        awaitServiceConnections({dump.port()});
        EXPECT_EQ(midiOutShortMsg(handle, 0x00003181), MMSYSERR_NOERROR);
        dump.expectExactly({"Note off 1, note 49, velocity 0"});
    }
    awaitServiceConnections({});
    EXPECT_EQ(midiOutShortMsg(handle, 0x00803191), MIDIERR_NOTREADY);
    winmm::chooseOutput({});
    EXPECT_EQ(midiOutClose(handle), MMSYSERR_NOERROR);
}

}  // namespace
