// Measures a recording of the null sink (raw 32-bit float, mono, 44.1 kHz): prints the RMS
// level in dBFS and the fundamental frequency of the part from FROM to TO seconds.
//   recordingprobe FILE FROM TO

#include "audioanalysis.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <span>
#include <vector>

int main(int argc, char* argv[])
{
    constexpr double sampleRate = 44100;
    if (argc != 4) {
        std::fprintf(stderr, "usage: recordingprobe FILE FROM TO\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "recordingprobe: cannot read %s\n", argv[1]);
        return 1;
    }
    std::vector<float> samples;
    for (float sample; in.read(reinterpret_cast<char*>(&sample), sizeof sample);)
        samples.push_back(sample);
    const auto from = static_cast<std::size_t>(std::atof(argv[2]) * sampleRate);
    const auto to = std::min(samples.size(), static_cast<std::size_t>(std::atof(argv[3]) * sampleRate));
    if (from >= to) {
        std::fprintf(stderr, "recordingprobe: the recording holds only %.2f s\n", samples.size() / sampleRate);
        return 1;
    }
    const std::span part(samples.data() + from, to - from);
    std::printf("%.1f %.1f\n", audio::rmsDbfs(part), audio::fundamentalHz(part, sampleRate));
    return 0;
}
