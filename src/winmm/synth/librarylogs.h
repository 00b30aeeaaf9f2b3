#pragma once
// FluidSynth, ALSA and JACK print their diagnostics to stderr by default (JACK even when it
// only finds no server running). The service keeps them off the program's stderr and watches
// for the one diagnostic that matters to it: FluidSynth's event queue running full, which
// drops an event.

#include <cstdint>

namespace winmm {

// Installs the service's handlers for both libraries' logs; safe to call any number of times.
void routeLibraryLogs();

// Whether FluidSynth dropped an event on this thread since the last call.
bool takeDroppedEvent();

// Events FluidSynth has dropped in this process.
std::uint64_t droppedEventCount();

}  // namespace winmm
