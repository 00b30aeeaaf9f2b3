// What the service says of where the next message goes, where there is no sequencer: the
// synthesizer as its last opening found it, the choice made, and why no port can be chosen.

#include "acceptingdevices.h"
#include "midiports.h"
#include "mmsystem.h"
#include "service.h"

#include <gtest/gtest.h>

namespace {

using Route = winmm::OutputChoice::Route;

// A synthesizer whose soundfont never loads: it opens no output.
class SilentSynthesizer final : public winmm::Synthesizer {
public:
    std::shared_ptr<winmm::MidiOutput> open() override { return nullptr; }
    std::uint64_t audioUnderruns() override { return 0; }
};

class OutputStateTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        winmm::chooseOutput({});
        winmm::useEnvironment(winmm::Environment::system());
    }
};

TEST_F(OutputStateTest, NamesNoSynthesizerWhereNoSoundfontLoads)
{
    winmm::useEnvironment({[] { return std::make_unique<SilentSynthesizer>(); },
                           [] { return winmm::declined<winmm::SequencerPort>("no sequencer in this test"); }});
    HMIDIOUT handle{};
    EXPECT_EQ(midiOutOpen(&handle, MIDI_MAPPER, 0, 0, CALLBACK_NULL), MIDIERR_NODEVICE);
    const winmm::OutputState state = winmm::outputState();
    EXPECT_FALSE(state.synthesizer);
    EXPECT_EQ(state.noSequencer, "no sequencer in this test");
    EXPECT_TRUE(state.ports.empty());
}

TEST_F(OutputStateTest, FollowsTheChoiceWithPortsAwayWhileThereIsNoSequencer)
{
    const winmm::testing::AcceptingDevices devices;
    HMIDIOUT handle{};
    ASSERT_EQ(midiOutOpen(&handle, MIDI_MAPPER, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    EXPECT_TRUE(winmm::outputState().synthesizer);

    winmm::chooseOutput({Route::Mapper, winmm::parsePortNames("usb,20:1").names});
    winmm::OutputState state = winmm::outputState();
    EXPECT_EQ(state.route, Route::Mapper);
    ASSERT_EQ(state.chosen.size(), 2u);
    EXPECT_EQ(state.chosen[0].name.text, "usb");
    EXPECT_FALSE(state.chosen[0].connected);
    EXPECT_FALSE(state.chosen[1].connected);

    winmm::chooseOutput({Route::Synthesizer, winmm::parsePortNames("usb").names});
    state = winmm::outputState();
    EXPECT_EQ(state.route, Route::Synthesizer);
    EXPECT_TRUE(state.chosen.empty()) << "the synthesizer alone follows no port";
    EXPECT_EQ(midiOutClose(handle), MMSYSERR_NOERROR);
}

}  // namespace
