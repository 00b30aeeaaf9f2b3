// Destinations named by a person, followed by name: connected when they are named or when
// they appear, again after they come back under a new client number, with the synthesizer
// playing while they are away. aseqdump is the device that comes and goes.

#include "midiports.h"
#include "openhandle.h"
#include "sequencerpeers.h"
#include "synthesizerchecks.h"

#include <iostream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

class Following : public OpenHandle {
protected:
    void TearDown() override
    {
        winmm::chooseOutput({});
        OpenHandle::TearDown();
    }

    static void follow(const std::string& text)
    {
        winmm::PortNames parsed = winmm::parsePortNames(text);
        ASSERT_EQ(parsed.error, "");
        winmm::chooseOutput({winmm::OutputChoice::Route::Mapper, std::move(parsed.names)});
    }
};

// Control change 16 with n as its value: inaudible, numbered.
DWORD numbered(int n)
{
    return 0x000010B0u | static_cast<DWORD>(n) << 16;
}

std::string numberedEvent(int n)
{
    return "Control change 0, controller 16, value " + std::to_string(n);
}

std::string clientOf(const std::string& port)
{
    return port.substr(0, port.find(':'));
}

TEST_F(Following, ADestinationNamedByNumberByNameOrByAPartOfItInAnyCaseGetsTheMessages)
{
    for (const std::string& text : {std::string("number"), std::string("aseqdump"), std::string("ASEQD")}) {
        SCOPED_TRACE(text);
        EventDump dump;
        follow(text == "number" ? clientOf(dump.port()) : text);
        awaitServiceConnections({dump.port()});
        sendAll({numbered(1), numbered(2)});
        dump.expectExactly({numberedEvent(1), numberedEvent(2)});
        winmm::chooseOutput({});
        awaitServiceConnections({});
    }
}

TEST_F(Following, TwoDestinationsAtOnceGetEveryMessage)
{
    EventDump first, second;
    // The name matches the lower client number, which aseqdump started first need not have.
    const bool firstIsLower = std::stoi(clientOf(first.port())) < std::stoi(clientOf(second.port()));
    const EventDump& higher = firstIsLower ? second : first;
    const EventDump& lower = firstIsLower ? first : second;
    follow("aseqdump," + clientOf(higher.port()));
    awaitServiceConnections({lower.port(), higher.port()});
    sendAll({numbered(7)});
    first.expectExactly({numberedEvent(7)});
    second.expectExactly({numberedEvent(7)});
}

TEST_F(Following, ADestinationThatComesGoesAndComesBackUnderANewNumberGetsTheMessagesWhileItIsThere)
{
    follow("aseqdump");
    sendAll({organOnChannel0, 0x00644590});
    expectTone(69);  // not there yet: the synthesizer plays
    sendAll({0x00004580});

    std::optional<EventDump> dump(std::in_place);
    const std::string firstPort = dump->port();
    std::cout << "aseqdump appeared at " << firstPort << "\n";
    awaitServiceConnections({firstPort});
    sendAll({numbered(1), numbered(2)});
    const auto before = dump->events(2);
    EXPECT_EQ(before, (std::vector<std::string>{numberedEvent(1), numberedEvent(2)}));

    dump.reset();  // unplugged
    awaitServiceConnections({});
    sendAll({0x00644590});
    expectTone(69);  // while it is away the synthesizer plays
    sendAll({0x00004580});

    // Another client takes the number that was freed, as happens when devices come and go.
    const ClientNumberHold other(std::stoi(clientOf(firstPort)));
    dump.emplace();  // plugged in again
    std::cout << "aseqdump came back at " << dump->port() << "\n";
    EXPECT_NE(dump->port(), firstPort) << "a new client number, as after a replug";
    awaitServiceConnections({dump->port()});
    sendAll({numbered(3), numbered(4)});
    const auto after = dump->events(2);
    EXPECT_EQ(after, (std::vector<std::string>{numberedEvent(3), numberedEvent(4)}));
    EXPECT_EQ(dump->eventsUntilQuiet(500ms), std::vector<std::string>{}) << "the synthesizer's notes reached it";
    for (const auto& [when, events] : {std::pair{"before the unplug", before}, std::pair{"after the replug", after}})
        for (const std::string& event : events)
            std::cout << "aseqdump " << when << ": " << event << "\n";
    expectSilence();
}

TEST_F(Following, ADestinationDisconnectedByAnotherProgramStaysDisconnected)
{
    EventDump dump;
    follow("aseqdump");
    awaitServiceConnections({dump.port()});
    dump.unsubscribe();
    awaitServiceConnections({});
    // Each aconnect is a client that comes and goes: announcements, after which the followed
    // names are looked for again.
    for (int i = 0; i < 5; ++i)
        awaitServiceConnections({});
    sendAll({numbered(5)});
    dump.expectExactly({});
}

// aconnect -o's ports, "client:port", without the clients named in skipped.
std::set<std::string> aconnectOutputs(const std::set<std::string>& skipped)
{
    std::istringstream listing(runProgram({"aconnect", "-o"}));
    std::set<std::string> ports;
    std::string client;
    for (std::string line; std::getline(listing, line);) {
        int number = -1, port = -1;
        char name[128] = {};
        if (std::sscanf(line.c_str(), "client %d: '%127[^']'", &number, name) == 2)
            client = skipped.contains(name) ? "" : std::to_string(number);
        else if (!client.empty() && std::sscanf(line.c_str(), " %d '", &port) == 1)
            ports.insert(client + ":" + std::to_string(port));
    }
    return ports;
}

TEST_F(Following, TheListIsWhatAconnectOffersLessTheProgramsOwnTheSystemsAndInactivePorts)
{
    EventDump dump;  // a client that comes and goes beside the kernel's
    const PortOwner owner;
    const winmm::ReceivingPorts listing = winmm::listReceivingPorts();
    ASSERT_EQ(listing.error, "");
    std::set<std::string> listed;
    for (const auto& port : listing.ports) {
        listed.insert(std::to_string(port.client) + ":" + std::to_string(port.port));
        EXPECT_EQ(port.passesOn, port.clientName == "Midi Through") << port.clientName;
        std::cout << "listed: " << port.client << ":" << port.port << "  " << port.clientName << "  " << port.portName
                  << "\n";
    }
    std::cout << "aconnect -o:\n" << runProgram({"aconnect", "-o"});
    // aconnect lists inactive ports up to alsa-utils 1.2.9, and never ports without
    // subscription rights.
    std::set<std::string> offered = aconnectOutputs({"MIDI Test", "System"});
    offered.erase(owner.address("inactive"));
    EXPECT_EQ(listed, offered);
    EXPECT_TRUE(listed.contains(dump.port()));
    EXPECT_TRUE(listed.contains(owner.address("receives")));
    EXPECT_FALSE(listed.contains(owner.address("private")));
    EXPECT_FALSE(listed.contains(owner.address("inactive")));
}

}  // namespace
