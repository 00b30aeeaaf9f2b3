#pragma once
// How the service names itself to the sequencer and the sound servers, as their lists,
// patchbays and mixers show it.

#include "productname.h"

namespace winmm {

inline constexpr const char* clientName = productName;
// The icon that mixers show beside the synthesizer's stream.
inline constexpr const char* clientIconName = "miditest";

}  // namespace winmm
