#pragma once
// Loads the synthesizer module. Its sound libraries (FluidSynth and the forty libraries it
// brings, PipeWire, PulseAudio, JACK) stay out of the program's start and out of the symbol
// lookups of everything else.

#include "synthesizer.h"

#include <filesystem>
#include <memory>

namespace winmm {

// The module's place beside the running program, as installed (and as the build lays it out).
std::filesystem::path synthesizerModulePath();

// The synthesizer from the module at path; null when the module does not load or has no
// soundfont.
std::unique_ptr<Synthesizer> loadSynthesizerModule(const std::filesystem::path& path);

}  // namespace winmm
