#pragma once
// The other side of the sequencer, as independent programs and devices see the service:
// aseqdump for events, the virtual MIDI card's raw device for the bytes on a MIDI cable,
// and the loopback sound card for what the built-in synthesizer plays.

#include "childprocess.h"

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The service's port, as other clients address it.
inline const std::string servicePort = "MIDI Test:0";

// aseqdump on a port of its own, subscribed to the service's port and unsubscribed with
// aconnect; stopping it (at the latest when the object goes) ends its subscriptions too.
// The service's port must exist: open a handle first.
class EventDump {
public:
    EventDump();

    ChildProcess& process() { return process_; }
    // aseqdump's port ("129:0").
    const std::string& port() const { return port_; }
    void subscribe();
    void unsubscribe();

    // The next events as aseqdump prints them, without the source column and with single
    // spaces: "Note on 1, note 49, velocity 127". Fewer when no more come within timeout.
    std::vector<std::string> events(std::size_t count, std::chrono::milliseconds timeout = 20s);
    // Every event that comes until none has come for quiet.
    std::vector<std::string> eventsUntilQuiet(std::chrono::milliseconds quiet);
    // Expects these events, each once, and nothing after them.
    void expectExactly(const std::vector<std::string>& expected);

private:
    std::optional<std::string> nextEvent(std::chrono::milliseconds timeout);

    ChildProcess process_;
    std::string source_;  // the service's port, by number
    std::string port_;
};

// The ports the service's port is connected to, as aconnect -l lists them ("129:0"), once
// they are these within a few seconds (the service follows the sequencer's announcements on a
// thread of its own); the test fails when they are not.
std::vector<std::string> awaitServiceConnections(const std::vector<std::string>& expected);

// What a reset sends, as aseqdump prints it: sustain off and all notes off on every channel.
std::vector<std::string> resetEvents();

// A subscription made with aconnect, removed again when the object goes.
class Subscription {
public:
    explicit Subscription(std::string destination);
    ~Subscription();
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;

private:
    std::string destination_;
};

// The virtual MIDI card's raw MIDI device: it gets the bytes the kernel would send down a MIDI
// cable, subscribed to the service's port here or connected by the service itself.
class RawMidiPort {
public:
    enum class Subscribe { ServicePort, None };
    explicit RawMidiPort(Subscribe subscribe = Subscribe::ServicePort);
    ~RawMidiPort();
    RawMidiPort(const RawMidiPort&) = delete;
    RawMidiPort& operator=(const RawMidiPort&) = delete;

    // Bytes until count have come or none has come for quiet.
    std::vector<std::uint8_t> read(std::size_t count, std::chrono::milliseconds quiet = 2s);

private:
    int device_ = -1;
    std::optional<Subscription> subscription_;
};

// The virtual MIDI card taken from its driver and given back, as a USB device is unplugged and
// plugged in again: its sequencer client goes and comes back. No raw device may be open.
void unplugVirtualCard();
void replugVirtualCard();

// A client of the test's own with a port a person can send to ("receives"), one that takes no
// subscriptions ("private") and one marked inactive, as the unused groups of a MIDI 2.0
// device are ("inactive"); gone when the object goes.
class PortOwner {
public:
    PortOwner();
    ~PortOwner();
    PortOwner(const PortOwner&) = delete;
    PortOwner& operator=(const PortOwner&) = delete;

    // "130:0": the port of that name.
    std::string address(const std::string& portName) const;

private:
    struct _snd_seq* sequencer_ = nullptr;
    std::map<std::string, std::string> ports_;  // by name
};

// A client number that was freed taken by another client, as by a program that starts while a
// device is unplugged: clients of the test's own are opened until one has it (the kernel gives
// each new client the lowest number free, once it has let go of the last one's); they all go
// with the object. Short-lived clients (each aconnect run is one) make the order of numbers
// no one else's to count on.
class ClientNumberHold {
public:
    explicit ClientNumberHold(int client);
    ~ClientNumberHold();
    ClientNumberHold(const ClientNumberHold&) = delete;
    ClientNumberHold& operator=(const ClientNumberHold&) = delete;

private:
    std::vector<struct _snd_seq*> clients_;
};

// The messages of a MIDI byte stream in hex, one per message ("91 31 7F"), with running
// status spelled out; a real-time byte is a message of its own wherever it comes.
std::vector<std::string> decodeMidiStream(std::span<const std::uint8_t> bytes);

// What the synthesizer plays for this long from now, as the loopback card's capture side
// records it: the left channel at recordingRate.
inline constexpr double recordingRate = 44100;
std::vector<float> recordSynthesizer(double seconds);
