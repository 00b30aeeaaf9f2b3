#pragma once
// Which ports a destination's name matches: the first of them is the one connected.

#include "midiports.h"

#include <span>
#include <vector>

namespace winmm {

// The ports that name matches, by client and port number; exact client names before parts of
// names.
std::vector<ReceivingPort> portsMatching(const PortName& name, std::span<const ReceivingPort> ports);

// Whether a comes before b by address: client number, then port number.
bool addressBefore(const ReceivingPort& a, const ReceivingPort& b);

// "20:0 (USB MIDI Interface: MIDI 1)", as the debug log names a port.
std::string describePort(const ReceivingPort& port);

}  // namespace winmm
