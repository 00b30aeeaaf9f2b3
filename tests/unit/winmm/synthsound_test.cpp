// What the mapper plays through the built-in synthesizer, rendered offline and measured.

#include "audioanalysis.h"
#include "offlineservice.h"
#include "referencetone.h"

#include <cmath>

namespace {

constexpr DWORD on01 = 0x00803191;   // note-on, channel 1, key 49, velocity byte 0x80
constexpr DWORD off01 = 0x00003181;  // note-off, same channel and key
// Key 49 on the piano, as the system's soundfont sounds it.
double key49Hz()
{
    return audio::referencePitchHz(0, 49);
}
constexpr double silenceDbfs = -80;
constexpr double soundDbfs = -60;  // a piano note at key 49 reads about -44

using SynthSound = OfflineService;

TEST_F(SynthSound, NoteOnPlaysKey49AndNoteOffDecaysToSilence)
{
    ASSERT_EQ(midiOutSetVolume(handle, 0xFFFFFFFF), MMSYSERR_NOERROR);
    ASSERT_EQ(midiOutShortMsg(handle, on01), MMSYSERR_NOERROR);
    const auto held = listen(1.0);
    const auto tone = part(held, 0.1, 0.6);
    EXPECT_GT(audio::rmsDbfs(tone), soundDbfs);
    EXPECT_NEAR(audio::fundamentalHz(tone, sampleRate), key49Hz(), key49Hz() * 0.01);
    EXPECT_LT(audio::peak(held), 1.0) << "one full-velocity note must not clip at full volume";

    ASSERT_EQ(midiOutShortMsg(handle, off01), MMSYSERR_NOERROR);
    const auto released = listen(3.0);
    EXPECT_LT(audio::rmsDbfs(part(released, 2.5, 3.0)), silenceDbfs);
}

TEST_F(SynthSound, Velocity0x80SoundsLike0x7F)
{
    ASSERT_EQ(midiOutShortMsg(handle, 0x007F3191), MMSYSERR_NOERROR);
    const double level7F = audio::rmsDbfs(part(listen(0.5), 0.05, 0.5));
    midiOutReset(handle);
    listen(3.0);
    ASSERT_EQ(midiOutShortMsg(handle, on01), MMSYSERR_NOERROR);
    const double level80 = audio::rmsDbfs(part(listen(0.5), 0.05, 0.5));
    EXPECT_GT(level7F, soundDbfs);
    EXPECT_NEAR(level80, level7F, 0.5);
}

TEST_F(SynthSound, VolumeZeroIsSilentAndFullVolumeIsNot)
{
    ASSERT_EQ(midiOutSetVolume(handle, 0), MMSYSERR_NOERROR);
    ASSERT_EQ(midiOutShortMsg(handle, on01), MMSYSERR_NOERROR);
    EXPECT_LT(audio::rmsDbfs(listen(0.5)), silenceDbfs);
    ASSERT_EQ(midiOutSetVolume(handle, 0xFFFFFFFF), MMSYSERR_NOERROR);
    EXPECT_GT(audio::rmsDbfs(listen(0.5)), soundDbfs);
}

TEST_F(SynthSound, VolumeWordsSetLeftAndRight)
{
    ASSERT_EQ(midiOutSetVolume(handle, 0xFFFF0000), MMSYSERR_NOERROR);  // left silent, right full
    ASSERT_EQ(midiOutShortMsg(handle, on01), MMSYSERR_NOERROR);
    sink().take();
    sink().render(22050);
    const auto both = sink().take();
    EXPECT_LT(audio::rmsDbfs(both.left), silenceDbfs);
    EXPECT_GT(audio::rmsDbfs(both.right), soundDbfs);
}

TEST_F(SynthSound, ResetSilencesAHeldChordWithSustain)
{
    ASSERT_EQ(midiOutShortMsg(handle, 0x007F40B0), MMSYSERR_NOERROR);  // sustain pedal down
    for (DWORD key : {0x3C, 0x40, 0x43})
        ASSERT_EQ(midiOutShortMsg(handle, 0x00700090 | key << 8), MMSYSERR_NOERROR);
    EXPECT_GT(audio::rmsDbfs(listen(0.5)), soundDbfs);
    ASSERT_EQ(midiOutReset(handle), MMSYSERR_NOERROR);
    const auto after = listen(3.0);
    EXPECT_LT(audio::rmsDbfs(part(after, 2.5, 3.0)), silenceDbfs);
}

TEST_F(SynthSound, ProgramChangeOnChannel1ChangesTheTimbre)
{
    ASSERT_EQ(midiOutShortMsg(handle, on01), MMSYSERR_NOERROR);
    const auto piano = audio::harmonicProfile(part(listen(0.6), 0.1, 0.6), sampleRate, key49Hz());
    midiOutShortMsg(handle, off01);
    listen(3.0);

    ASSERT_EQ(midiOutShortMsg(handle, 0x00000EC1), MMSYSERR_NOERROR);  // tubular bells
    ASSERT_EQ(midiOutShortMsg(handle, on01), MMSYSERR_NOERROR);
    const auto bells = listen(0.6);
    EXPECT_GT(audio::rmsDbfs(part(bells, 0.1, 0.6)), soundDbfs);
    const auto bellProfile = audio::harmonicProfile(part(bells, 0.1, 0.6), sampleRate, key49Hz());
    EXPECT_GT(audio::profileDistance(piano, bellProfile), 0.3);
}

TEST_F(SynthSound, RunningStatusContinuesANoteOn)
{
    ASSERT_EQ(midiOutShortMsg(handle, 0x00000090), MMSYSERR_NOERROR);  // note-on status, key 0 velocity 0
    ASSERT_EQ(midiOutShortMsg(handle, 0x00007F31), MMSYSERR_NOERROR);
    const auto tone = part(listen(0.6), 0.1, 0.6);
    EXPECT_GT(audio::rmsDbfs(tone), soundDbfs);
    EXPECT_NEAR(audio::fundamentalHz(tone, sampleRate), key49Hz(), key49Hz() * 0.01);
}

TEST_F(SynthSound, ClosingOneHandleReleasesItsNotesOnly)
{
    const HMIDIOUT second = open();
    ASSERT_EQ(midiOutShortMsg(second, 0x007F4592), MMSYSERR_NOERROR);  // channel 2, key 69 (440 Hz)
    ASSERT_EQ(midiOutShortMsg(handle, 0x000013C1), MMSYSERR_NOERROR);  // church organ: it sustains
    ASSERT_EQ(midiOutShortMsg(handle, on01), MMSYSERR_NOERROR);
    ASSERT_EQ(midiOutClose(second), MMSYSERR_NOERROR);
    const auto tone = part(listen(3.5), 3.0, 3.5);
    EXPECT_GT(audio::rmsDbfs(tone), soundDbfs);
    EXPECT_NEAR(audio::fundamentalHz(tone, sampleRate), key49Hz(), key49Hz() * 0.01);
}

}  // namespace
