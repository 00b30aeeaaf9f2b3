#pragma once
// What a message costs in FluidSynth's event ring. FluidSynth queues each event for its
// renderer in a ring of fixed size (64 slots per voice of polyphony) and silently drops events
// that do not fit: whoever applies messages counts the slots each may take.

#include "fluidsynthesizer.h"
#include "shortmessage.h"

namespace winmm {

// At most what a reset of all controllers, or of the whole synthesizer, takes; also what a
// message that selects presets is counted at.
inline constexpr int resetRingSlots = 640;

// The slots that message may take on synth as it sounds now.
int ringSlotsFor(const ShortMessage& message, const FluidSynthesizer& synth);

// The slots of a ring for this polyphony that may be filled before the renderer catches up.
int usableRingSlots(int polyphony);

}  // namespace winmm
