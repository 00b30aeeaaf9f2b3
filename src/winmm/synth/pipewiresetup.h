#pragma once
// What the PipeWire stream needs before it connects: where PipeWire's socket is, the library
// set up once, and the stream's properties and format.

#include <pipewire/pipewire.h>

#include <cstdint>
#include <filesystem>
#include <span>

namespace winmm {

// The rate a PipeWire graph runs at unless configured otherwise.
inline constexpr int pipeWireDefaultRate = 48000;

// PipeWire's socket, found as libpipewire finds it; empty where no runtime folder is set.
std::filesystem::path pipeWireSocket();

// pw_init once per process, with PipeWire's own messages off the terminal unless the user
// asks for them (PIPEWIRE_DEBUG).
void initialisePipeWire();

// The playback stream's properties, asking the graph for a quantum of latencyFrames at
// rate; null when they cannot be made.
pw_properties* playbackProperties(int latencyFrames, int rate);

// The formats the stream offers: stereo float at any rate the synthesizer renders at, the
// graph's own preferred; built in buffer. Null when buffer is too small.
const spa_pod* playbackFormat(std::span<std::uint8_t> buffer);

}  // namespace winmm
