#pragma once
// A short message as an ALSA sequencer event. Data values above 0x7F are taken as 0x7F: the
// kernel keeps only 7 bits when it writes an event as MIDI bytes, which would turn a velocity
// of 0x80 into 0, a note off, on every hardware port.

#include "shortmessage.h"

#include <alsa/asoundlib.h>

namespace winmm {

// Sets ev's type and data for message; false for an undefined system common status (0xF4,
// 0xF5), which no receiver could make sense of. The real-time bytes without an event type of
// their own (0xF9, 0xFD) travel as their raw byte, pointing into message: message must outlive
// the event. Source, destination and timing are left to the caller.
bool toSequencerEvent(const ShortMessage& message, snd_seq_event_t& ev);

}  // namespace winmm
