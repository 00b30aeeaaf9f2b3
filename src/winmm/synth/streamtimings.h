#pragma once
// The times the sound servers' streams share.

#include <chrono>

namespace winmm {

// A server that takes longer than this to connect or to start the stream is not used.
inline constexpr std::chrono::seconds streamSetupTimeout{3};

// A stream asks for a step more latency each time its server runs out of audio, and for a step
// less after this long without a miss.
inline constexpr std::chrono::seconds cleanSpell{10};

}  // namespace winmm
