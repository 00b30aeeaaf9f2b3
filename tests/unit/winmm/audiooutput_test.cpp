// The synthesizer's audio output when its sound server goes away and comes back, and on a
// server that plays at another rate, heard through offline sinks that a test takes away.

#include "audioanalysis.h"
#include "offlineservice.h"
#include "referencetone.h"

#include <malloc.h>

#include <gtest/gtest.h>

namespace {

constexpr DWORD on01 = 0x00803191;
constexpr DWORD off01 = 0x00003181;
constexpr DWORD pianoOn = 0x00803190;          // key 49 on channel 0
constexpr DWORD organOnChannel1 = 0x000013C1;  // church organ: it sounds as long as it is held
// Key 49 as the system's soundfont sounds it.
double key49Hz()
{
    return audio::referencePitchHz(0, 49);
}
constexpr double soundDbfs = -60;
constexpr double silenceDbfs = -80;

using AudioOutputTest = OfflineService;

TEST_F(AudioOutputTest, WhileTheServerIsGoneEveryCallAnswersNotReadyAndTriesAgain)
{
    ASSERT_EQ(midiOutShortMsg(handle, on01), MMSYSERR_NOERROR);
    serverQuits();
    const int opensBefore = opens();
    EXPECT_EQ(midiOutShortMsg(handle, off01), MIDIERR_NOTREADY);
    EXPECT_EQ(midiOutShortMsg(handle, on01), MIDIERR_NOTREADY);
    EXPECT_EQ(midiOutReset(handle), MIDIERR_NOTREADY);
    EXPECT_EQ(opens() - opensBefore, 3) << "each call looks for the server once";
    EXPECT_EQ(midiOutSetVolume(handle, 0xFFFFFFFF), MMSYSERR_NOERROR) << "the level is kept for when it is back";
}

TEST_F(AudioOutputTest, TheFirstCallAfterTheServerIsBackSoundsWithTheProgramsKept)
{
    ASSERT_EQ(midiOutShortMsg(handle, organOnChannel1), MMSYSERR_NOERROR);
    ASSERT_EQ(midiOutShortMsg(handle, on01), MMSYSERR_NOERROR);
    const auto organ = audio::harmonicProfile(part(listen(0.6), 0.1, 0.6), sinkRate, key49Hz());
    serverQuits();
    ASSERT_EQ(midiOutShortMsg(handle, 0x007F3C91), MIDIERR_NOTREADY);  // a failed note, key 60

    serverUp = true;
    ASSERT_EQ(midiOutShortMsg(handle, 0x00003281), MMSYSERR_NOERROR);  // note-off of another key
    // Only the room's echo of the held organ note rings on for a moment.
    EXPECT_LT(audio::rmsDbfs(part(listen(3.0), 2.0, 3.0)), silenceDbfs)
        << "what sounded is silenced, the failed note never plays";
    ASSERT_EQ(midiOutShortMsg(handle, on01), MMSYSERR_NOERROR);
    const auto tone = part(listen(0.6), 0.1, 0.6);
    EXPECT_GT(audio::rmsDbfs(tone), soundDbfs);
    EXPECT_LT(audio::profileDistance(organ, audio::harmonicProfile(tone, sinkRate, key49Hz())), 0.1)
        << "channel 1 still plays the organ";
}

TEST_F(AudioOutputTest, ResetAfterTheServerIsBackReconnectsToo)
{
    serverQuits();
    ASSERT_EQ(midiOutShortMsg(handle, on01), MIDIERR_NOTREADY);
    serverUp = true;
    EXPECT_EQ(midiOutReset(handle), MMSYSERR_NOERROR);
    ASSERT_EQ(midiOutShortMsg(handle, on01), MMSYSERR_NOERROR);
    EXPECT_GT(audio::rmsDbfs(part(listen(0.6), 0.1, 0.6)), soundDbfs);
}

TEST_F(AudioOutputTest, AServerBackAtAnotherRateIsPlayedInTuneWithTheProgramsKept)
{
    ASSERT_EQ(midiOutShortMsg(handle, organOnChannel1), MMSYSERR_NOERROR);
    serverQuits();
    ASSERT_EQ(midiOutShortMsg(handle, on01), MIDIERR_NOTREADY);

    sinkRate = 48000;
    serverUp = true;
    ASSERT_EQ(midiOutShortMsg(handle, on01), MMSYSERR_NOERROR);
    const auto held = listen(4.0);
    // Channel 1 still plays the organ, which holds its level; a piano dies away by 20 dB.
    EXPECT_GT(audio::rmsDbfs(part(held, 3.5, 4.0)), audio::rmsDbfs(part(held, 0.1, 0.6)) - 3);
    ASSERT_EQ(midiOutShortMsg(handle, off01), MMSYSERR_NOERROR);
    listen(3.0);

    ASSERT_EQ(midiOutShortMsg(handle, pianoOn), MMSYSERR_NOERROR);
    const auto piano = part(listen(0.6), 0.1, 0.6);
    EXPECT_GT(audio::rmsDbfs(piano), soundDbfs);
    EXPECT_NEAR(audio::fundamentalHz(piano, sinkRate), key49Hz(), key49Hz() * 0.01);
}

// The synthesizer made again at a new sink's rate still reads the samples of a preset that no
// channel had selected before, from the soundfont the first one read. Freed memory is
// overwritten at once meanwhile, so that whatever still read the first synthesizer's would
// read garbage.
TEST_F(AudioOutputTest, AProgramFirstChosenAfterARateChangeSounds)
{
    ASSERT_EQ(midiOutShortMsg(handle, on01), MMSYSERR_NOERROR);
    listen(0.2);
    mallopt(M_PERTURB, 0x5A);
    serverQuits();
    sinkRate = 48000;
    serverUp = true;
    ASSERT_EQ(midiOutShortMsg(handle, organOnChannel1), MMSYSERR_NOERROR);
    ASSERT_EQ(midiOutShortMsg(handle, on01), MMSYSERR_NOERROR);
    const auto held = listen(4.0);
    mallopt(M_PERTURB, 0);
    EXPECT_GT(audio::rmsDbfs(part(held, 0.1, 0.6)), soundDbfs);
    // The organ holds its level; a piano dies away by 20 dB.
    EXPECT_GT(audio::rmsDbfs(part(held, 3.5, 4.0)), audio::rmsDbfs(part(held, 0.1, 0.6)) - 3);
}

class AudioOutputAt48k : public OfflineService {
protected:
    void SetUp() override
    {
        sinkRate = 48000;
        OfflineService::SetUp();
    }
};

TEST_F(AudioOutputAt48k, TheSynthesizerPlaysAtTheSinksRate)
{
    ASSERT_EQ(midiOutShortMsg(handle, on01), MMSYSERR_NOERROR);
    const auto tone = part(listen(0.6), 0.1, 0.6);
    EXPECT_GT(audio::rmsDbfs(tone), soundDbfs);
    EXPECT_NEAR(audio::fundamentalHz(tone, sinkRate), key49Hz(), key49Hz() * 0.01);
}

}  // namespace
