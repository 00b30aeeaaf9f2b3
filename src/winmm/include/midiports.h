#pragma once
// Where the mapper plays: the sequencer destinations a person names (the program's -p option,
// or the choice in its window), the ports that could be named (-l), and where the next
// message goes: the service's settings beside the five calls.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace winmm {

// A destination as a person names it: a client by number or by name, and a port by number.
// A name matches a client's name exactly first, then, ignoring case, a part of a client's or
// a port's name.
struct PortName {
    std::string client;       // "20", "USB MIDI Interface", "fluid"
    std::optional<int> port;  // none: port 0, or the port whose name matched
    std::string text;         // as written
};

struct PortNames {
    std::vector<PortName> names;
    std::string error;  // why the text names no destinations; empty when it does
};

// Destinations separated by commas, each CLIENT or CLIENT:PORT.
PortNames parsePortNames(std::string_view text);

struct ReceivingPort {
    int client = 0;
    int port = 0;
    std::string clientName;
    std::string portName;
    // The kernel's Midi Through: it passes messages on to its own subscribers and makes no
    // sound by itself.
    bool passesOn = false;
};

// What the mapper plays on, for every handle, open or opened later.
struct OutputChoice {
    enum class Route {
        // The sequencer port's receivers while it has any (the ports named below, and any
        // that other programs connected), else the built-in synthesizer.
        Mapper,
        // The built-in synthesizer, whoever receives on the sequencer port.
        Synthesizer,
    };
    Route route = Route::Mapper;
    // With Route::Mapper, the port is connected to each destination whenever a port of that
    // name exists: now, when it appears later, and again after it went away and came back
    // (under a new client number, say).
    std::vector<PortName> ports;
};

// Replaces the choice and the connections the service made for the one before. Notes the
// handles left sounding are released first, on the outputs that hold them.
void chooseOutput(OutputChoice choice);

// A destination of the choice, and the port it is connected to while that is there.
struct ChosenPort {
    PortName name;
    std::optional<ReceivingPort> connected;  // none: away
};

// Where the next message goes, as things stand.
struct OutputState {
    OutputChoice::Route route = OutputChoice::Route::Mapper;
    std::vector<ChosenPort> chosen;
    std::vector<ReceivingPort> receivers;  // the sequencer port's subscribers, by client and port
    std::vector<ReceivingPort> ports;      // every port that can be chosen, as listReceivingPorts has them
    bool synthesizer = false;              // a soundfont was found: the synthesizer can play
    std::string noSequencer;               // why no port can be chosen; empty while there is a sequencer
};

OutputState outputState();

// Calls changed on a thread of the service whenever outputState may answer otherwise: a port
// came or went, a subscription was made or removed, the choice changed. changed must return
// at once and call nothing of the service. Replaces the function watching before, and returns
// once that no longer runs; an empty function watches nothing.
void watchOutput(std::function<void()> changed);

struct ReceivingPorts {
    std::vector<ReceivingPort> ports;  // by client and port number
    std::string error;                 // why there is no list (no sequencer); empty otherwise
};

// The ports of the sequencer that can receive and be subscribed to, but the service's own and
// the system's.
ReceivingPorts listReceivingPorts();

}  // namespace winmm
