#pragma once
// Where General MIDI soundfonts live on the system.

#include <filesystem>
#include <vector>

namespace winmm {

// The usual places, in order of preference. The small TimGM6mb comes before FluidR3 because it
// loads many times faster.
std::vector<std::filesystem::path> systemSoundfonts();

}  // namespace winmm
