#pragma once
// What FluidSynth itself plays for a note with the soundfont the service loads: the pitch the
// service's output is held to, whichever General MIDI soundfont the system has (TimGM6mb's
// piano sounds key 49 at 138.6 Hz, FluidR3's at 140.0 Hz).

namespace audio {

// The pitch of a key in a General MIDI program, rendered at 44.1 kHz by a synthesizer of its
// own with the first of the system's soundfonts that loads and measured as the tests measure
// (0.1 to 0.6 s after the onset). 0 when no soundfont loads.
double referencePitchHz(int program, int key);

}  // namespace audio
