// The service's client and port as aconnect lists them.

#include "openhandle.h"
#include "sequencerpeers.h"

#include <regex>
#include <sstream>
#include <unistd.h>

namespace {

using Port = OpenHandle;

// The lines that aconnect prints for the client named name, up to the next client.
std::vector<std::string> clientListing(const std::string& listing, const std::string& name)
{
    std::vector<std::string> lines;
    std::istringstream input(listing);
    bool inside = false;
    for (std::string line; std::getline(input, line);) {
        if (line.rfind("client ", 0) == 0)
            inside = line.find("'" + name + "'") != std::string::npos;
        if (inside)
            lines.push_back(line);
    }
    return lines;
}

TEST_F(Port, OneReadableSubscribablePortUnderTheProgramsName)
{
    const auto all = clientListing(runProgram({"aconnect", "-l"}), "MIDI Test");
    ASSERT_EQ(all.size(), 2u) << "the client and one port, with no connection";
    EXPECT_TRUE(std::regex_match(
        all[0], std::regex("client [0-9]+: 'MIDI Test' \\[type=user,pid=" + std::to_string(getpid()) + "\\]")))
        << all[0];
    EXPECT_TRUE(std::regex_match(all[1], std::regex("    0 'MIDI Test *'"))) << all[1];

    // aconnect -i lists the ports others can read from and subscribe to; -o those they write to.
    EXPECT_EQ(clientListing(runProgram({"aconnect", "-i"}), "MIDI Test").size(), 2u);
    EXPECT_TRUE(clientListing(runProgram({"aconnect", "-o"}), "MIDI Test").empty());
}

}  // namespace
