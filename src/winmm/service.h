#pragma once
// What the service offers besides the five calls, for tests and benchmarks only.

#include "devices.h"
#include "interceptor.h"

#include <cstdint>

namespace winmm {

// Replaces where the mapper finds its devices (the system's, until a test says otherwise).
// Only while no handle is open: returns false and changes nothing otherwise.
bool useEnvironment(Environment environment);

// Routes every call through interceptor until it is replaced; null restores normal calls.
void setInterceptor(CallInterceptor* interceptor);

// How often the synthesizer's sound server or device ran out of audio since its output opened;
// 0 while no handle plays on the synthesizer.
std::uint64_t audioUnderruns();

}  // namespace winmm
