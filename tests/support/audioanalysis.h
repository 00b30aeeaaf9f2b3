#pragma once
// Measures on rendered or recorded audio: level, pitch and a coarse spectrum for timbre.

#include <span>
#include <vector>

namespace audio {

// RMS level relative to full scale; -inf dB reads as -200.
double rmsDbfs(std::span<const float> samples);
double peak(std::span<const float> samples);

// Fundamental frequency by autocorrelation between minHz and maxHz: the lag of the first
// strong correlation peak, refined by parabolic interpolation.
double fundamentalHz(std::span<const float> samples, double sampleRate, double minHz = 50, double maxHz = 1000);

// Magnitudes of the first harmonics of f0, normalised to the strongest: a timbre fingerprint.
std::vector<double> harmonicProfile(std::span<const float> samples, double sampleRate, double f0, int harmonics = 8);

// Largest difference between two profiles.
double profileDistance(const std::vector<double>& a, const std::vector<double>& b);

}  // namespace audio
