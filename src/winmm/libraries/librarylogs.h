#pragma once
// FluidSynth, ALSA and JACK print their diagnostics to stderr by default (JACK even when it
// only finds no server running). The service keeps them off the program's stderr and watches
// for what matters to it: FluidSynth's event queue running full, which drops an event, and
// FluidSynth's errors, each of which says that something asked of it did not happen.

#include <cstdint>
#include <string>

namespace winmm {

// Installs the service's handler for ALSA's log; safe to call any number of times.
void routeAlsaLogs();
// The service's handlers for FluidSynth's and JACK's logs, installed as their libraries load.
void fluidLogHandler(int level, const char* message, void* data);
void jackLogHandler(const char* message);

// Whether FluidSynth dropped an event on this thread since the last call: its log is the only
// place it says so. Taken by the one class that calls FluidSynth.
bool takeDroppedEvent();

// The text of the last error FluidSynth reported.
std::string lastLibraryError();

}  // namespace winmm
