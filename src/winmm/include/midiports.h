#pragma once
// The sequencer destinations a person names for the mapper (the program's -p option) and the
// ports that could be named (-l): the service's settings beside the five calls.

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

// The mapper's sequencer port is connected to each destination whenever a port of that name
// exists: now, when it appears later, and again after it went away and came back (under a
// new client number, say). Replaces the destinations followed before and the connections the
// service made for them.
void followPorts(std::vector<PortName> names);

struct ReceivingPort {
    int client = 0;
    int port = 0;
    std::string clientName;
    std::string portName;
};

struct ReceivingPorts {
    std::vector<ReceivingPort> ports;  // by client and port number
    std::string error;                 // why there is no list (no sequencer); empty otherwise
};

// The ports of the sequencer that can receive and be subscribed to, but the service's own and
// the system's.
ReceivingPorts listReceivingPorts();

}  // namespace winmm
