// Destinations as a person names them: the text read into clients and ports, and which port
// of the sequencer each name matches.

#include "portnames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using winmm::PortName;
using winmm::ReceivingPort;

struct ParseCase {
    const char* text;
    std::vector<std::string> expected;  // "client|port" for each name, port "-" when absent
    const char* error;                  // a part of the reason; null when the text parses
};

std::string shown(const PortName& name)
{
    return name.client + "|" + (name.port ? std::to_string(*name.port) : "-");
}

class Parse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(Parse, ReadsClientsAndPortsOrSaysWhyNot)
{
    const ParseCase& c = GetParam();
    const winmm::PortNames parsed = winmm::parsePortNames(c.text);
    std::vector<std::string> names;
    for (const PortName& name : parsed.names)
        names.push_back(shown(name));
    EXPECT_EQ(names, c.expected);
    if (c.error == nullptr)
        EXPECT_EQ(parsed.error, "");
    else
        EXPECT_NE(parsed.error.find(c.error), std::string::npos) << parsed.error;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Parse,
    ::testing::Values(ParseCase{"20:0", {"20|0"}, nullptr}, ParseCase{"20", {"20|-"}, nullptr},
                      ParseCase{"USB MIDI Interface", {"USB MIDI Interface|-"}, nullptr},
                      ParseCase{"USB MIDI Interface:1", {"USB MIDI Interface|1"}, nullptr},
                      ParseCase{" fluid , 14:0,Midi Through ", {"fluid|-", "14|0", "Midi Through|-"}, nullptr},
                      ParseCase{"a:b:2", {"a:b|2"}, nullptr},  // the port follows the last colon
                      ParseCase{"255:255", {"255|255"}, nullptr}, ParseCase{"", {}, "no destination"},
                      ParseCase{"20:0,", {}, "an empty destination"},
                      ParseCase{"20:0,,fluid", {}, "an empty destination"}, ParseCase{"20:", {}, "the port after ':'"},
                      ParseCase{"20:x", {}, "'20:x'"}, ParseCase{"20:-1", {}, "the port after ':'"},
                      ParseCase{"20:256", {}, "the port after ':'"}, ParseCase{":0", {}, "no client"},
                      ParseCase{"256", {}, "a client number goes from 0 to 255"},
                      ParseCase{"fluid,20:9999", {}, "'20:9999'"}));

// A sequencer as a desktop with a USB interface and a software synthesizer shows it.
const std::vector<ReceivingPort> ports{
    {14, 0, "Midi Through", "Midi Through Port-0"},
    {20, 0, "USB MIDI Interface", "USB MIDI Interface MIDI 1"},
    {20, 1, "USB MIDI Interface", "USB MIDI Interface MIDI 2"},
    {128, 0, "FLUID Synth (1234)", "Synth input port (1234:0)"},
    {129, 0, "USB MIDI", "Out"},
    {130, 0, "Keyboard Synth", "Synth input port"},
};

struct MatchCase {
    const char* text;
    std::vector<std::string> expected;  // "client:port", first the one connected
};

class Match : public ::testing::TestWithParam<MatchCase> {};

TEST_P(Match, FindsThePortsANameMatchesInOrder)
{
    const MatchCase& c = GetParam();
    const winmm::PortNames parsed = winmm::parsePortNames(c.text);
    ASSERT_EQ(parsed.names.size(), 1u) << parsed.error;
    std::vector<std::string> matched;
    for (const ReceivingPort& port : winmm::portsMatching(parsed.names.front(), ports))
        matched.push_back(std::to_string(port.client) + ":" + std::to_string(port.port));
    EXPECT_EQ(matched, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, Match,
                         ::testing::Values(MatchCase{"20:1", {"20:1"}}, MatchCase{"20", {"20:0"}}, MatchCase{"21", {}},
                                           MatchCase{"20:5", {}},
                                           // An exact client name wins over clients whose names contain it.
                                           MatchCase{"USB MIDI", {"129:0"}},
                                           MatchCase{"USB MIDI Interface:1", {"20:1"}},
                                           // Then a part of a name, in any case: of a client (its port 0 unless named)
                                           // or of a port, which is then the port matched.
                                           MatchCase{"usb midi int", {"20:0", "20:1"}}, MatchCase{"fluid", {"128:0"}},
                                           MatchCase{"midi 2", {"20:1"}}, MatchCase{"SYNTH", {"128:0", "130:0"}},
                                           MatchCase{"synth input port:0", {"128:0", "130:0"}},
                                           MatchCase{"nothing like it", {}}));

}  // namespace
