#pragma once
// The times the sound servers' streams share.

#include <chrono>

namespace winmm {

// A server that takes longer than this to connect or to start the stream is not used.
inline constexpr std::chrono::seconds streamSetupTimeout{3};

// A stream asks for a step more latency when its server runs out of audio twice within this
// time, and for a step less after a clean spell this long (latencyadapter.h).
inline constexpr std::chrono::milliseconds missWindow{2000};
inline constexpr std::chrono::milliseconds cleanSpell{3000};

}  // namespace winmm
