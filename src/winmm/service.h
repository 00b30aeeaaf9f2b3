#pragma once
// What the service offers besides the five calls, for tests and benchmarks only.

#include "devices.h"

#include <cstdint>

namespace winmm {

// Replaces where the mapper finds its devices (the system's, until a test says otherwise).
// Handles open already keep the devices they play on until they close.
void useEnvironment(Environment environment);

// How often the synthesizer's sound server or device ran out of audio since its output opened;
// 0 while no handle plays on the synthesizer.
std::uint64_t audioUnderruns();

}  // namespace winmm
