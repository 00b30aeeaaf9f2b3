/*
 * Lists fixed soundfont paths without looking at the disk; SynthEngine::load drops those that are
 * not regular files.
 */
#include "soundfonts.h"

namespace winmm {

std::vector<std::filesystem::path> systemSoundfonts()
{
    // SynthEngine::loadFirst stops at the first path that loads, so moving an entry can change the
    // sound.
    return {
        "/usr/share/sounds/sf2/default-GM.sf2",    "/usr/share/sounds/sf2/TimGM6mb.sf2",
        "/usr/share/sounds/sf2/FluidR3_GM.sf2",    "/usr/share/soundfonts/default.sf2",
        "/usr/share/soundfonts/TimGM6mb.sf2",      "/usr/share/soundfonts/FluidR3_GM.sf2",
        "/usr/share/soundfonts/FluidR3_GM2-2.sf2",
    };
}

}  // namespace winmm
