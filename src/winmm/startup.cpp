// Linked into the program only: the MIDI devices are looked for from the program's first
// moment, on a thread of their own, while the window is being built.

#include "service.h"

namespace {

const bool devicesPrepared = (winmm::prepareDevices(), true);

}  // namespace
