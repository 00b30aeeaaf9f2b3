#pragma once
// Where General MIDI soundfonts live on the system.

#include <filesystem>
#include <vector>

namespace winmm {

// The usual places, in order of preference. The small TimGM6mb comes before FluidR3 because it
// loads in about 40 ms where FluidR3 takes more than half a second.
std::vector<std::filesystem::path> systemSoundfonts();

}  // namespace winmm
