// Measures a recording (raw 32-bit float, mono, 44.1 kHz): prints the RMS level in dBFS and
// the fundamental frequency of the part from FROM to TO seconds. With --from-onset the times
// count from the first sample above -60 dBFS, and a recording without one is an error.
//   recordingprobe [--from-onset] FILE FROM TO

#include "audioanalysis.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <span>
#include <vector>

int main(int argc, char* argv[])
{
    constexpr double sampleRate = 44100;
    constexpr float onsetLevel = 1e-3f;  // -60 dBFS
    const bool fromOnset = argc > 1 && std::strcmp(argv[1], "--from-onset") == 0;
    if (argc != 4 + fromOnset) {
        std::fprintf(stderr, "usage: recordingprobe [--from-onset] FILE FROM TO\n");
        return 2;
    }
    char** args = argv + 1 + fromOnset;
    std::ifstream in(args[0], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "recordingprobe: cannot read %s\n", args[0]);
        return 1;
    }
    std::vector<float> samples;
    for (float sample; in.read(reinterpret_cast<char*>(&sample), sizeof sample);)
        samples.push_back(sample);

    std::size_t origin = 0;
    if (fromOnset) {
        const auto loud =
            std::find_if(samples.begin(), samples.end(), [](float s) { return std::fabs(s) > onsetLevel; });
        if (loud == samples.end()) {
            std::fprintf(stderr, "recordingprobe: nothing above -60 dBFS in %.2f s\n", samples.size() / sampleRate);
            return 1;
        }
        origin = static_cast<std::size_t>(loud - samples.begin());
    }
    const auto from = origin + static_cast<std::size_t>(std::atof(args[1]) * sampleRate);
    const auto to = std::min(samples.size(), origin + static_cast<std::size_t>(std::atof(args[2]) * sampleRate));
    if (from >= to) {
        std::fprintf(stderr, "recordingprobe: the recording holds only %.2f s\n", samples.size() / sampleRate);
        return 1;
    }
    const std::span part(samples.data() + from, to - from);
    std::printf("%.1f %.1f\n", audio::rmsDbfs(part), audio::fundamentalHz(part, sampleRate));
    return 0;
}
