#pragma once
// What the window says of the output: where the next message goes, how a port reads in the
// list of choices, and the command line that makes a choice the one the program starts with.

#include "midiports.h"

#include <QString>

// "built-in synthesizer", "20:0 USB MIDI Interface", "2 receivers",
// "USB MIDI Interface: away, the synthesizer plays", ...
QString OutputSummary(const winmm::OutputState& state);

// "20:0  USB MIDI Interface: USB MIDI Interface MIDI 1", with the address and names as -l
// lists them; Midi Through says that it only passes messages on.
QString PortEntry(const winmm::ReceivingPort& port);

// The destination a port is chosen by: its client's name, and its number unless it is 0.
winmm::PortName PortChoice(const winmm::ReceivingPort& port);

// "miditest -p "USB MIDI Interface"": the command line that starts with this choice.
QString StartCommand(const winmm::OutputState& state);
