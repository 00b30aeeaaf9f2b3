#pragma once
// The program's command line: the destinations to play on (-p) or the synthesizer alone (-s),
// the list of ports that could be named (-l), help and version, beside the toolkit's own options, which the application
// takes itself.

#include "midiports.h"

#include <QString>

#include <vector>

struct CommandLine {
    enum class Action {
        OpenWindow,   // the usual start
        ListPorts,    // -l
        ShowHelp,     // -h, --help
        ShowVersion,  // -v, --version
        Refuse,       // a mistake: error says which
    };
    Action action = Action::OpenWindow;
    // -s: the built-in synthesizer alone; else the mapper, following ports (-p, or
    // MIDITEST_PORT without it).
    winmm::OutputChoice output;
    QString error;
    QString helpText;
};

// Reads the arguments without a display or an application object, so that a mistake, -l and
// --help need neither. portSetting is MIDITEST_PORT's value (null when unset).
CommandLine readCommandLine(int argc, const char* const* argv, const char* portSetting);

// The lines of -l: "client:port  client name  port name", in columns.
QString portListing(const std::vector<winmm::ReceivingPort>& ports);
