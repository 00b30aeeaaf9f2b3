#pragma once
// The system's devices with the synthesizer linked in rather than loaded as a module, for the
// tools and tests that link it.

#include "devices.h"

namespace winmm {

Environment systemWithBuiltinSynthesizer();

}  // namespace winmm
