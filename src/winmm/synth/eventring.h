#pragma once
// What a message costs in FluidSynth's event ring, which holds 64 slots per voice of polyphony:
// the synthesizer's model of it (fluidsynthesizer.h), and only its.

#include "fluidsynthesizer.h"
#include "shortmessage.h"

namespace winmm {

// The slots that message may take on synth as it sounds now.
int ringSlotsFor(const ShortMessage& message, const FluidSynthesizer& synth);

// The slots of a ring for this polyphony that may be filled before the renderer catches up.
int usableRingSlots(int polyphony);

}  // namespace winmm
