#pragma once
// What the loopback card records of the synthesizer: a tone at a pitch, or silence.

#include "audioanalysis.h"
#include "sequencerpeers.h"

#include <gtest/gtest.h>

#include <cmath>

// Program change to the reed organ on channel 0: a held organ note sounds as long as it is
// held, so a note left sounding is plain to hear, and this organ sounds at the key's pitch.
inline constexpr DWORD organOnChannel0 = 0x000014C0;

inline double keyHz(int key)
{
    return 440.0 * std::pow(2.0, (key - 69) / 12.0);
}

// The synthesizer plays key (on the organ) now.
inline void expectTone(int key)
{
    const auto recorded = recordSynthesizer(0.8);
    const auto tail = std::span(recorded).last(static_cast<std::size_t>(0.4 * recordingRate));
    EXPECT_GT(audio::rmsDbfs(tail), -45) << "the synthesizer does not play";
    EXPECT_NEAR(audio::fundamentalHz(tail, recordingRate), keyHz(key), keyHz(key) * 0.02);
}

// The synthesizer has fallen silent, after any release and reverberation.
inline void expectSilence()
{
    const auto recorded = recordSynthesizer(1.5);
    EXPECT_LT(audio::rmsDbfs(std::span(recorded).last(static_cast<std::size_t>(0.5 * recordingRate))), -70)
        << "the synthesizer still sounds";
}
