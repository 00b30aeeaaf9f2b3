// The program's command line, read before any window: which action it asks for, the
// destinations it names, and a one-line reason for every mistake.

#include "commandline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Action = CommandLine::Action;

// Puts the program's name in front, as argv[0], so the cases list only what a user would type.
// portSetting plays the part of the environment variable, and null means that it is not set.
CommandLine read(const std::vector<const char*>& arguments, const char* portSetting = nullptr)
{
    std::vector<const char*> argv{"miditest"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return readCommandLine(static_cast<int>(argv.size()), argv.data(), portSetting);
}

// Writes each destination as "client:port", or as the client alone when no port was given, so that
// "20" and "20:0" stay distinguishable in the comparisons.
std::vector<std::string> clients(const CommandLine& command)
{
    std::vector<std::string> names;
    for (const auto& name : command.output.ports)
        names.push_back(name.client + (name.port ? ":" + std::to_string(*name.port) : ""));
    return names;
}

// One command line, without the program's name, and the action it must lead to.
struct ActionCase {
    std::vector<const char*> arguments;
    Action expected;
};

class Actions : public ::testing::TestWithParam<ActionCase> {};

TEST_P(Actions, AreTakenFromTheArguments)
{
    // The parser's own error text is printed on failure, which shows why a command line was
    // refused.
    const ActionCase& c = GetParam();
    const CommandLine command = read(c.arguments);
    EXPECT_EQ(command.action, c.expected) << command.error.toStdString();
}

// Two cases settle how options combine: a listing wins over a port named beside it, while the
// synthesizer and a port together are refused. "-pl" is refused as well, so it is read neither as
// "-p" with the value "l" nor as "-p" and "-l" in one.
INSTANTIATE_TEST_SUITE_P(
    Cases, Actions,
    ::testing::Values(ActionCase{{}, Action::OpenWindow}, ActionCase{{"-h"}, Action::ShowHelp},
                      ActionCase{{"--help"}, Action::ShowHelp}, ActionCase{{"-v"}, Action::ShowVersion},
                      ActionCase{{"--version"}, Action::ShowVersion}, ActionCase{{"-l"}, Action::ListPorts},
                      ActionCase{{"--list"}, Action::ListPorts}, ActionCase{{"-p", "20:0", "-l"}, Action::ListPorts},
                      // The toolkit's own options, in each of its spellings, are no mistake.
                      ActionCase{{"-platform", "offscreen"}, Action::OpenWindow},
                      ActionCase{{"--platform", "xcb", "-reverse"}, Action::OpenWindow},
                      ActionCase{{"-style=fusion", "-display", ":1", "-p", "fluid"}, Action::OpenWindow},
                      // Mistakes.
                      ActionCase{{"--bogus"}, Action::Refuse}, ActionCase{{"-x"}, Action::Refuse},
                      ActionCase{{"-pl"}, Action::Refuse}, ActionCase{{"-p"}, Action::Refuse},
                      ActionCase{{"-p", "20:x"}, Action::Refuse}, ActionCase{{"stray"}, Action::Refuse},
                      ActionCase{{"-s", "-p", "20:0"}, Action::Refuse}));

TEST(Refusal, IsOneLineNamingTheMistakeAndPointingToHelp)
{
    struct Case {
        std::vector<const char*> arguments;
        const char* portSetting;
        const char* named;
    };
    // The case with "--synthesizer" looks for "-s", which is found whichever spelling the message
    // uses, since the long one contains it. The last case has no arguments at all: its mistake
    // lies in the environment's value, so the message must name the variable.
    const Case cases[] = {{{"--bogus"}, nullptr, "bogus"},
                          {{"-p", "20:x"}, nullptr, "20:x"},
                          {{"-p"}, nullptr, "p"},
                          {{"stray"}, nullptr, "stray"},
                          {{"--synthesizer", "-p", "fluid"}, nullptr, "-s"},
                          {{}, "20:,", "MIDITEST_PORT"}};
    for (const Case& c : cases) {
        const CommandLine command = read(c.arguments, c.portSetting);
        const std::string error = command.error.toStdString();
        EXPECT_EQ(command.action, Action::Refuse) << c.named;
        EXPECT_NE(error.find(c.named), std::string::npos) << error;
        EXPECT_NE(error.find("--help"), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

TEST(Ports, ComeFromEveryPortOptionOrElseFromTheEnvironment)
{
    // A comma separates destinations within one option and repeated options add up, in order. The
    // environment counts only when no port option is given: with "-p 20" the result is "20" alone,
    // not "20" and "Midi Through".
    EXPECT_EQ(clients(read({"-p", "20:0,fluid"})), (std::vector<std::string>{"20:0", "fluid"}));
    EXPECT_EQ(clients(read({"--port=14", "-p", "USB MIDI:1"})), (std::vector<std::string>{"14", "USB MIDI:1"}));
    EXPECT_EQ(clients(read({}, "Midi Through")), (std::vector<std::string>{"Midi Through"}));
    EXPECT_EQ(clients(read({"-p", "20"}, "Midi Through")), (std::vector<std::string>{"20"}));
    EXPECT_TRUE(read({}).output.ports.empty());
}

TEST(Synthesizer, AloneIsChosenByItsOptionWhateverTheEnvironmentNames)
{
    using Route = winmm::OutputChoice::Route;
    // The environment names a port here, and that is no conflict: unlike "-p" beside "-s", it is
    // simply passed over and the port list stays empty.
    for (const char* option : {"-s", "--synthesizer"}) {
        const CommandLine command = read({option}, "Midi Through");
        EXPECT_EQ(command.action, Action::OpenWindow) << option;
        EXPECT_EQ(command.output.route, Route::Synthesizer) << option;
        EXPECT_TRUE(command.output.ports.empty()) << option;
    }
    // Naming a port does not change the route, which remains the mapper.
    EXPECT_EQ(read({"-p", "20"}).output.route, Route::Mapper);
}

TEST(Help, NamesTheProgramAndItsOptionsButNotTheToolkits)
{
    const std::string help = read({"--help"}).helpText.toStdString();
    EXPECT_NE(help.find("Usage: miditest"), std::string::npos) << help;
    for (const char* option : {"--port", "--synthesizer", "--list", "--help", "--version", "MIDITEST_PORT"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
    // "platform" stands for the toolkit's options, which the parser accepts but the help must
    // leave out; the word may therefore not appear anywhere in the help text.
    EXPECT_EQ(help.find("platform"), std::string::npos) << help;
}

TEST(Listing, PutsAddressesAndNamesInColumns)
{
    // Each column is as wide as its longest entry plus two spaces. "128:0" has 5 characters, so
    // "14:0" is padded to 7; "FLUID Synth (1234)" has 18, so "Midi Through" is padded to 20. The
    // last column gets no padding, and every row ends with a newline.
    const QString listing = portListing(
        {{14, 0, "Midi Through", "Midi Through Port-0"}, {128, 0, "FLUID Synth (1234)", "Synth input port (1234:0)"}});
    EXPECT_EQ(listing.toStdString(), "14:0   Midi Through        Midi Through Port-0\n"
                                     "128:0  FLUID Synth (1234)  Synth input port (1234:0)\n");
}

}  // namespace
