// Prints the pitch in Hz at which the system's soundfont sounds a key in a General MIDI
// program, rendered by FluidSynth directly: what a recording of the program is held to.
//   referencepitch <program> <key>

#include "referencetone.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: referencepitch <program> <key>\n");
        return 2;
    }
    const double hz = audio::referencePitchHz(std::stoi(argv[1]), std::stoi(argv[2]));
    if (hz <= 0) {
        std::fprintf(stderr, "referencepitch: no soundfont of the system loads\n");
        return 1;
    }
    std::printf("%.2f\n", hz);
}
