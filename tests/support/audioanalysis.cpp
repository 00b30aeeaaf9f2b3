#include "audioanalysis.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace audio {

double rmsDbfs(std::span<const float> samples)
{
    double sum = 0;
    for (float s : samples)
        sum += double(s) * s;
    const double rms = samples.empty() ? 0 : std::sqrt(sum / samples.size());
    return rms > 0 ? 20 * std::log10(rms) : -200;
}

double peak(std::span<const float> samples)
{
    double result = 0;
    for (float s : samples)
        result = std::max(result, double(std::fabs(s)));
    return result;
}

double fundamentalHz(std::span<const float> samples, double sampleRate, double minHz, double maxHz)
{
    const auto minLag = static_cast<std::size_t>(sampleRate / maxHz);
    const auto maxLag = static_cast<std::size_t>(sampleRate / minHz);
    if (samples.size() < 2 * maxLag)
        return 0;
    const std::size_t n = samples.size() - maxLag;
    std::vector<double> corr(maxLag + 1, 0.0);
    for (std::size_t lag = 0; lag <= maxLag; ++lag) {
        double sum = 0;
        for (std::size_t i = 0; i < n; ++i)
            sum += double(samples[i]) * samples[i + lag];
        corr[lag] = sum;
    }
    if (corr[0] <= 0)
        return 0;
    // The first local maximum above 80% of the best one: the period, not a multiple of it.
    const double best = *std::max_element(corr.begin() + minLag, corr.begin() + maxLag);
    for (std::size_t lag = minLag; lag < maxLag; ++lag) {
        if (corr[lag] >= 0.8 * best && corr[lag] >= corr[lag - 1] && corr[lag] >= corr[lag + 1]) {
            const double a = corr[lag - 1], b = corr[lag], c = corr[lag + 1];
            const double denominator = a - 2 * b + c;
            const double shift = denominator != 0 ? 0.5 * (a - c) / denominator : 0;
            return sampleRate / (lag + shift);
        }
    }
    return 0;
}

std::vector<double> harmonicProfile(std::span<const float> samples, double sampleRate, double f0, int harmonics)
{
    std::vector<double> profile;
    for (int h = 1; h <= harmonics; ++h) {
        // Goertzel-style correlation with a Hann window at the harmonic's frequency.
        const double w = 2 * std::numbers::pi * h * f0 / sampleRate;
        double re = 0, im = 0;
        const std::size_t n = samples.size();
        for (std::size_t i = 0; i < n; ++i) {
            const double window = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / (n - 1));
            re += samples[i] * window * std::cos(w * i);
            im += samples[i] * window * std::sin(w * i);
        }
        profile.push_back(std::hypot(re, im));
    }
    const double top = *std::max_element(profile.begin(), profile.end());
    if (top > 0)
        for (double& value : profile)
            value /= top;
    return profile;
}

double profileDistance(const std::vector<double>& a, const std::vector<double>& b)
{
    double result = 0;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        result = std::max(result, std::fabs(a[i] - b[i]));
    return result;
}

}  // namespace audio
