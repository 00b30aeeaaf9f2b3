// No sound server and no sequencer: without a soundfont opening the mapper fails with
// MIDIERR_NODEVICE; with one it opens and waits for a server. Quietly, and without starting a
// sound server of its own (libjack would start a JACK server when asked to connect to one that
// does not run).

#include "audiostreams.h"
#include "builtinsynthesizer.h"
#include "service.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

class NoDevice : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::filesystem::exists("/dev/snd/seq"))
            GTEST_SKIP() << "this machine has an ALSA sequencer";
        setenv("PULSE_SERVER", "unix:/nonexistent/miditest-no-server", 1);
        setenv("JACK_DEFAULT_SERVER", jackServer.c_str(), 1);
        unsetenv("JACK_NO_START_SERVER");
    }

    // Whether a JACK server by the test's name left its traces in shared memory.
    bool jackServerStarted() const
    {
        for (const auto& entry : std::filesystem::directory_iterator("/dev/shm"))
            if (entry.path().filename().string().find(jackServer) != std::string::npos)
                return true;
        return false;
    }

    const std::string jackServer = "miditest-nodevice-" + std::to_string(getpid());
};

TEST_F(NoDevice, OpenFailsWithNoDeviceAndLeavesTheHandleZero)
{
    winmm::Environment environment = winmm::Environment::system();
    environment.loadSynthesizer = [] { return winmm::BuiltinSynthesizer::load({}, winmm::openSystemAudio); };
    winmm::useEnvironment(environment);

    auto h = static_cast<HMIDIOUT>(5);
    EXPECT_EQ(midiOutOpen(&h, MIDI_MAPPER, 0, 0, CALLBACK_NULL), MIDIERR_NODEVICE);
    EXPECT_EQ(h, HMIDIOUT{});
    EXPECT_EQ(midiOutSetVolume(h, 0xFFFFFFFF), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(midiOutClose(h), MMSYSERR_INVALHANDLE);
}

// A sound server may start after the program: the mapper opens, and until one is there every
// message answers MIDIERR_NOTREADY, quietly, without starting a server of its own.
TEST_F(NoDevice, SoundfontWithoutAudioOutputOpensAndAnswersNotReadyQuietlyAndStartsNoServer)
{
    winmm::useEnvironment(winmm::Environment::system());
    HMIDIOUT h{};
    ::testing::internal::CaptureStderr();
    const MMRESULT opened = midiOutOpen(&h, MIDI_MAPPER, 0, 0, CALLBACK_NULL);
    const MMRESULT volume = midiOutSetVolume(h, 0xFFFFFFFF);
    const MMRESULT note = midiOutShortMsg(h, 0x00803191);
    const MMRESULT reset = midiOutReset(h);
    const std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(opened, MMSYSERR_NOERROR);
    EXPECT_EQ(volume, MMSYSERR_NOERROR) << "the level is kept for the output to come";
    EXPECT_EQ(note, MIDIERR_NOTREADY);
    EXPECT_EQ(reset, MIDIERR_NOTREADY);
    EXPECT_EQ(midiOutClose(h), MMSYSERR_NOERROR);
    EXPECT_EQ(printed, "") << "the sound libraries' messages reached the terminal";
    EXPECT_FALSE(jackServerStarted());
}

}  // namespace
