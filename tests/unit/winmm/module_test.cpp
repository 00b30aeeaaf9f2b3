// The synthesizer module as the program loads it: its one entry point gives the synthesizer,
// and a module that is not there gives none.

#include "synthesizermodule.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(SynthesizerModule, LoadsTheSynthesizerWithTheSystemsSoundfont)
{
    // With no sound server reachable the synthesizer is there, but no handle's output opens.
    setenv("PULSE_SERVER", "unix:/nonexistent/miditest-no-server", 1);
    setenv("JACK_DEFAULT_SERVER", "miditest-module-test-none", 1);
    const auto synthesizer = winmm::loadSynthesizerModule(MIDITEST_BUILT_MODULE);
    ASSERT_NE(synthesizer, nullptr);
    EXPECT_EQ(synthesizer->audioUnderruns(), 0u);
}

TEST(SynthesizerModule, AModuleThatIsNotThereGivesNoSynthesizer)
{
    EXPECT_EQ(winmm::loadSynthesizerModule("/nonexistent/miditest-synth.so"), nullptr);
}

}  // namespace
