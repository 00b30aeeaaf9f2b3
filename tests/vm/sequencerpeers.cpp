/*
 * Looks at the service from outside: runs aconnect, aseqdump and arecord, reads the raw MIDI
 * device, and turns what they give into strings, bytes or samples that a test can compare.
 * Addresses and connections come from parsing aconnect's listing. Other processes and the kernel
 * change state in their own time, so waits for a port, a connection or a client number poll up to
 * a deadline. Setup problems are recorded as non-fatal test failures, so a constructor that fails
 * still leaves an object that can be destroyed. Subscriptions, devices and sequencer clients held
 * by an object are released in its destructor.
 */
#include "sequencerpeers.h"

#include <alsa/asoundlib.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace {

// "128:0   Note on                 1, note 49" -> {"128:0", "Note on 1, note 49"}
std::pair<std::string, std::string> sourceAndEvent(const std::string& line)
{
    // Extraction by words drops the column padding, so an event compares equal however wide
    // aseqdump makes its columns.
    std::istringstream words(line);
    std::string source, word, event;
    words >> source;
    while (words >> word)
        event += (event.empty() ? "" : " ") + word;
    return {source, event};
}

// The sequencer address of the port that the process pid has made, as aconnect lists it:
// "client 129: 'aseqdump' [type=user,pid=108]" followed by "    0 'aseqdump        '".
std::optional<std::string> portOfProcess(pid_t pid)
{
    std::istringstream listing(runProgram({"aconnect", "-l"}));
    // The comma and the closing bracket make the match exact: process 10 does not match a line
    // with pid=108.
    const std::string owner = ",pid=" + std::to_string(pid) + "]";
    for (std::string line; std::getline(listing, line);) {
        int client = -1;
        if (line.find(owner) == std::string::npos || std::sscanf(line.c_str(), "client %d:", &client) != 1)
            continue;
        // Port 0 stands directly under its client's line. A client without a port is followed by
        // something else, which the prefix check rejects.
        if (std::getline(listing, line) && line.rfind("    0 '", 0) == 0)
            return std::to_string(client) + ":0";
        return std::nullopt;  // the client is there, its port not yet
    }
    return std::nullopt;
}

}  // namespace

// Starts aseqdump, then looks up the port of the test process itself, which is the service's
// client. That number is what nextEvent compares with the source column, so it has to be known
// before any event is read. When aseqdump's port is not found in time, port_ stays empty and the
// test is marked as failed.
EventDump::EventDump() : process_({"aseqdump"}), source_(portOfProcess(getpid()).value_or("(none)"))
{
    if (source_ == "(none)")
        ADD_FAILURE() << "the service has no port yet: open a handle first";
    // aseqdump announces its port only once it has received something (its output is a
    // pipe, flushed after events): look for it among the clients.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (process_.started() && std::chrono::steady_clock::now() < deadline) {
        if (const std::optional<std::string> port = portOfProcess(process_.pid())) {
            port_ = *port;
            return;
        }
        std::this_thread::sleep_for(20ms);
    }
    ADD_FAILURE() << "aseqdump made no port";
}

void EventDump::subscribe()
{
    // aconnect takes the sender first and the receiver second.
    runProgram({"aconnect", servicePort, port_});
}

void EventDump::unsubscribe()
{
    runProgram({"aconnect", "-d", servicePort, port_});
}

std::optional<std::string> EventDump::nextEvent(std::chrono::milliseconds timeout)
{
    // Besides the service's events, aseqdump prints its greeting, its column headings and
    // the system's announcements of its subscriptions.
    for (;;) {
        // The timeout starts anew for each line, so lines from other sources lengthen the wait.
        const std::optional<std::string> line = process_.readLine(timeout);
        if (!line)
            return std::nullopt;
        auto [source, event] = sourceAndEvent(*line);
        if (source == source_)
            return event;
    }
}

std::vector<std::string> EventDump::events(std::size_t count, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::vector<std::string> result;
    while (result.size() < count) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // The deadline covers the whole batch, so each event gets only what is left of it. The
        // difference turns negative once the deadline has passed, hence the lower bound of zero.
        const std::optional<std::string> event = nextEvent(std::max(left, 0ms));
        if (!event)
            break;
        result.push_back(*event);
    }
    return result;
}

// Has no limit on the total time: it returns only after a gap as long as quiet, so a sender that
// never pauses would keep it here.
std::vector<std::string> EventDump::eventsUntilQuiet(std::chrono::milliseconds quiet)
{
    std::vector<std::string> result;
    while (const std::optional<std::string> event = nextEvent(quiet))
        result.push_back(*event);
    return result;
}

void EventDump::expectExactly(const std::vector<std::string>& expected)
{
    // The first step waits only until the expected number has come; the second catches a surplus
    // or a duplicate that arrives late. With an empty list the first returns at once, and the test
    // is just that nothing comes for half a second.
    EXPECT_EQ(events(expected.size()), expected);
    EXPECT_EQ(eventsUntilQuiet(500ms), std::vector<std::string>{}) << "more than was sent to this subscriber";
}

namespace {

// "	Connecting To: 129:0, 130:0[real:0]" under the service's port -> {"129:0", "130:0"}.
std::vector<std::string> serviceConnections()
{
    std::istringstream listing(runProgram({"aconnect", "-l"}));
    bool inside = false;
    for (std::string line; std::getline(listing, line);) {
        if (line.rfind("client ", 0) == 0)
            inside = line.find("'MIDI Test'") != std::string::npos;
        const auto heading = line.find("Connecting To:");
        // Other clients can have connections too, so the heading counts only while the lines
        // belong to the service's client.
        if (!inside || heading == std::string::npos)
            continue;
        std::vector<std::string> ports;
        std::istringstream list(line.substr(heading + std::string("Connecting To:").size()));
        for (std::string port; std::getline(list, port, ',');) {
            // Cuts off a suffix such as [real:0] and, through the extraction, the space after the
            // comma: " 130:0[real:0]" becomes "130:0". Without a bracket, find gives npos and the
            // whole text is kept.
            std::istringstream words(port.substr(0, port.find('[')));
            words >> port;
            ports.push_back(port);
        }
        return ports;
    }
    return {};
}

}  // namespace

std::vector<std::string> awaitServiceConnections(const std::vector<std::string>& expected)
{
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    std::vector<std::string> connections = serviceConnections();
    // The vectors are compared in order, so expected must name the ports in the order in which
    // aconnect lists them.
    while (connections != expected && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(50ms);
        connections = serviceConnections();
    }
    EXPECT_EQ(connections, expected) << "the service's port is not connected as expected";
    return connections;
}

std::vector<std::string> resetEvents()
{
    // Gives 32 entries, controller 64 before 123 on each channel and the channels ascending. The
    // order matters because expectExactly compares position by position.
    std::vector<std::string> events;
    for (int channel = 0; channel < 16; ++channel) {
        for (int controller : {64, 123})
            events.push_back("Control change " + std::to_string(channel) + ", controller " +
                             std::to_string(controller) + ", value 0");
    }
    return events;
}

Subscription::Subscription(std::string destination) : destination_(std::move(destination))
{
    runProgram({"aconnect", servicePort, destination_});
}

Subscription::~Subscription()
{
    runProgram({"aconnect", "-d", servicePort, destination_});
}

RawMidiPort::RawMidiPort(Subscribe subscribe)
{
    // The virtual card is the only one with MIDI devices; its sequencer client is named
    // after the card.
    for (const auto& entry : std::filesystem::directory_iterator("/dev/snd")) {
        const std::string name = entry.path().filename();
        int card = -1, device = -1;
        // Only names with both numbers give 2, which passes over the other entries in the
        // directory; midiC1D0 gives card 1, device 0.
        if (std::sscanf(name.c_str(), "midiC%dD%d", &card, &device) != 2 || device != 0)
            continue;
        // Without O_NONBLOCK the read below would block on an empty device instead of failing with
        // EAGAIN.
        device_ = open(entry.path().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (device_ < 0) {
            ADD_FAILURE() << "cannot open " << entry.path() << ": " << std::strerror(errno);
            return;
        }
        // The card passes events on only once its device has been read from.
        std::uint8_t none;
        if (::read(device_, &none, 1) >= 0 || errno != EAGAIN)
            ADD_FAILURE() << "the raw MIDI device is not empty or cannot be read";
        // Subscribes only after that first read, so that no event is sent to a device that does
        // not pass it on yet. For card 1 the address is "Virtual Raw MIDI 1-0:0".
        if (subscribe == Subscribe::ServicePort)
            subscription_.emplace("Virtual Raw MIDI " + std::to_string(card) + "-0:0");
        return;
    }
    ADD_FAILURE() << "no raw MIDI device: is snd-virmidi loaded?";
}

RawMidiPort::~RawMidiPort()
{
    // Members are destroyed after this body has run, so without the reset the device would be
    // closed while the subscription still stood.
    subscription_.reset();
    if (device_ >= 0)
        close(device_);
}

std::vector<std::uint8_t> RawMidiPort::read(std::size_t count, std::chrono::milliseconds quiet)
{
    std::vector<std::uint8_t> bytes;
    // The quiet time starts anew with each chunk. A chunk is added whole, so the result can be
    // longer than count; with no open device it is empty.
    while (device_ >= 0 && bytes.size() < count) {
        pollfd readable{device_, POLLIN, 0};
        if (poll(&readable, 1, static_cast<int>(quiet.count())) <= 0)
            break;
        std::uint8_t chunk[4096];
        const ssize_t got = ::read(device_, chunk, sizeof chunk);
        if (got <= 0)
            break;
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    return bytes;
}

std::vector<std::string> decodeMidiStream(std::span<const std::uint8_t> bytes)
{
    // The number of data bytes that follow a status byte: one for program change and channel
    // pressure, two for the other channel messages. The system common messages differ one by one,
    // so they are told apart by the full byte.
    const auto dataBytes = [](std::uint8_t status) {
        switch (status & 0xF0) {
        case 0xC0:
        case 0xD0:
            return 1;
        case 0xF0:
            return status == 0xF2 ? 2 : (status == 0xF1 || status == 0xF3) ? 1 : 0;
        default:
            return 2;
        }
    };
    const auto hex = [](std::uint8_t byte) {
        char text[3];
        std::snprintf(text, sizeof text, "%02X", byte);
        return std::string(text);
    };
    std::vector<std::string> messages;
    std::uint8_t status = 0;
    std::string pending;
    int missing = 0;
    for (std::uint8_t byte : bytes) {
        // Handled before anything else and without touching status, pending or missing, so a
        // message it interrupts goes on: 91 31 F8 7F gives "F8" and then "91 31 7F".
        if (byte >= 0xF8) {
            messages.push_back(hex(byte));
            continue;
        }
        if (byte >= 0x80) {
            status = byte < 0xF0 ? byte : 0;  // system common ends the running status
            pending = hex(byte);
            missing = dataBytes(byte);
        } else if (missing == 0) {
            if (status == 0) {
                messages.push_back("stray " + hex(byte));
                continue;
            }
            pending = hex(status);  // running status
            // A data byte with no message open starts a new one under the last channel status: 91
            // 31 7F 31 00 gives "91 31 7F" and "91 31 00".
            missing = dataBytes(status);
        }
        // Not an else of the branches above: the byte that resumes a running status is also that
        // message's first data byte.
        if (byte < 0x80) {
            pending += " " + hex(byte);
            --missing;
        }
        if (missing == 0)
            messages.push_back(pending);
    }
    if (missing != 0)
        messages.push_back("incomplete " + pending);
    return messages;
}

std::vector<float> recordSynthesizer(double seconds)
{
    // For 1.5 seconds this is 66150 frames, which arecord delivers as 264600 bytes: two channels
    // of two bytes each.
    const auto frames = static_cast<long>(seconds * recordingRate);
    ChildProcess recorder({"arecord", "-q", "-D", "plughw:Loopback,1,0", "-t", "raw", "-f", "S16_LE", "-c", "2", "-r",
                           std::to_string(static_cast<int>(recordingRate)), "-s", std::to_string(frames)});
    // Read to the end before waiting for the exit, as a recorder blocked on a full pipe would not
    // finish. The limit is the recording time plus 20 seconds for starting and stopping.
    const std::string raw = recorder.readAll(std::chrono::milliseconds(static_cast<long>(seconds * 1000)) + 20s);
    EXPECT_EQ(recorder.wait(), 0) << "arecord failed";
    std::vector<float> left;
    // Each step is one frame with the left sample first; the right one is skipped and an
    // incomplete frame at the end is left out. Dividing by 32768 maps the samples to -1 up to just
    // below 1, so 16384 becomes 0.5.
    for (std::size_t i = 0; i + 4 <= raw.size(); i += 4) {
        std::int16_t sample;
        std::memcpy(&sample, raw.data() + i, sizeof sample);
        left.push_back(sample / 32768.0f);
    }
    EXPECT_EQ(static_cast<long>(left.size()), frames) << "arecord delivered less than asked";
    return left;
}

namespace {

void writeToDriver(const char* file)
{
    const std::string path = std::string("/sys/bus/platform/drivers/snd_virmidi/") + file;
    std::ofstream control(path);
    // The flush makes the write reach the kernel here, so that a refusal shows in the stream's
    // state below; left to the destructor, the error would be lost.
    control << "snd_virmidi.0" << std::flush;
    if (!control)
        ADD_FAILURE() << "cannot write snd_virmidi.0 to " << path;
}

// A port capability the kernel keeps from 6.5 on; earlier kernels keep the bit as given.
constexpr unsigned int inactivePort = 1u << 8;

}  // namespace

void unplugVirtualCard()
{
    writeToDriver("unbind");
}

void replugVirtualCard()
{
    writeToDriver("bind");
}

PortOwner::PortOwner()
{
    if (snd_seq_open(&sequencer_, "hw", SND_SEQ_OPEN_DUPLEX, 0) < 0) {
        ADD_FAILURE() << "cannot open the sequencer";
        // Null tells the destructor that there is nothing to close.
        sequencer_ = nullptr;
        return;
    }
    snd_seq_set_client_name(sequencer_, "Port Owner");
    // A subscription by another client needs both bits. The port "private" has the write bit
    // alone, so it can be written to but not subscribed to.
    constexpr unsigned int sendable = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;
    // The braces around the constant give all three pairs the same type, without which the list
    // could not be deduced.
    for (const auto& [name, capability] :
         {std::pair{"receives", sendable}, std::pair{"private", unsigned{SND_SEQ_PORT_CAP_WRITE}},
          std::pair{"inactive", sendable | inactivePort}}) {
        const int port = snd_seq_create_simple_port(sequencer_, name, capability, SND_SEQ_PORT_TYPE_MIDI_GENERIC);
        if (port < 0)
            ADD_FAILURE() << "cannot create the port " << name;
        else
            ports_[name] = std::to_string(snd_seq_client_id(sequencer_)) + ":" + std::to_string(port);
    }
}

PortOwner::~PortOwner()
{
    if (sequencer_ != nullptr)
        snd_seq_close(sequencer_);
}

std::string PortOwner::address(const std::string& portName) const
{
    // Known from its making: kernels from 6.5 on show an inactive port to no client that
    // speaks MIDI 1.0 alone, its own included.
    const auto port = ports_.find(portName);
    if (port == ports_.end()) {
        ADD_FAILURE() << "no port " << portName;
        return {};
    }
    return port->second;
}

// Opens clients until one gets the wanted number. Lower numbers are kept open, since a closed one
// would be handed out again: when 129 and 130 are free and 130 is wanted, the first client takes
// 129 and the second 130. A higher number means that the wanted one is still in use, so that
// client is closed and the attempt repeated after a pause.
ClientNumberHold::ClientNumberHold(int client)
{
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
        snd_seq_t* opened = nullptr;
        if (snd_seq_open(&opened, "hw", SND_SEQ_OPEN_OUTPUT, 0) < 0) {
            ADD_FAILURE() << "cannot open the sequencer";
            return;
        }
        const int number = snd_seq_client_id(opened);
        if (number > client) {  // not free yet
            snd_seq_close(opened);
            std::this_thread::sleep_for(20ms);
            continue;
        }
        clients_.push_back(opened);  // the number, or a lower one that is free too
        if (number == client)
            return;
    }
    ADD_FAILURE() << "client number " << client << " is not freed";
}

ClientNumberHold::~ClientNumberHold()
{
    for (snd_seq_t* client : clients_)
        snd_seq_close(client);
}
