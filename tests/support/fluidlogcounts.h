#pragma once
// FluidSynth's log as the tests watch it: the events it dropped and the errors it reported,
// counted from the first call of either on, while the service goes on handling the log.

#include <cstdint>

namespace winmm::testing {

std::uint64_t droppedEventCount();
std::uint64_t libraryErrorCount();

}  // namespace winmm::testing
