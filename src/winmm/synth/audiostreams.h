#pragma once
// The sound servers and devices the synthesizer plays through. Each opener answers null when
// its server or device is not there, quickly and without a word on the terminal, and never
// starts a server of its own.

#include "audiosink.h"

#include <memory>

namespace winmm {

class SynthEngine;

// PipeWire, natively, where it has an audio sink: the sound server of current desktops.
std::unique_ptr<AudioSink> openPipeWireStream(SynthEngine& engine);
// PulseAudio, and PipeWire through its PulseAudio service.
std::unique_ptr<AudioSink> openPulseStream(SynthEngine& engine);
// ALSA's default device.
std::unique_ptr<AudioSink> openAlsaStream(SynthEngine& engine);
// A JACK server that is already running; the synthesizer's ports go to the system playback.
std::unique_ptr<AudioSink> openJackStream(SynthEngine& engine);

// The first of them that opens, in that order.
std::unique_ptr<AudioSink> openSystemAudio(SynthEngine& engine);

}  // namespace winmm
