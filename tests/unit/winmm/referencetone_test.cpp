// The reference the sound tests hold the service to is itself the note asked for.

#include "referencetone.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Equal temperament, key 69 at 440 Hz. General MIDI soundfonts tune their samples to within a
// few cents of it; 3 % is half a semitone.
double equalTemperedHz(int key)
{
    return 440.0 * std::pow(2.0, (key - 69) / 12.0);
}

TEST(ReferenceTone, ThePianoPlaysTheKeysAskedFor)
{
    for (int key : {49, 60, 69}) {
        EXPECT_NEAR(audio::referencePitchHz(0, key), equalTemperedHz(key), equalTemperedHz(key) * 0.03) << key;
    }
}

}  // namespace
