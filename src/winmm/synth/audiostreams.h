#pragma once
// The ways out for the synthesizer's audio, by the names a user chooses them by, in the order
// they are tried. Each opener answers quickly, and without a word on the terminal, why its
// server or device cannot play; none starts a server of its own.

#include "playbackstream.h"

#include <array>
#include <memory>
#include <span>
#include <string_view>

namespace winmm {

struct AudioStreamKind {
    std::string_view name;
    Opening<PlaybackStream> (*open)(SynthEngine& engine);
};

// Each defined with its stream.
// PipeWire, natively, where it has an audio sink: the sound server of current desktops.
extern const AudioStreamKind pipeWireStreams;
// PulseAudio, and PipeWire through its PulseAudio service.
extern const AudioStreamKind pulseStreams;
// ALSA's default device.
extern const AudioStreamKind alsaStreams;
// A JACK server that is already running; the synthesizer's ports go to the system playback.
extern const AudioStreamKind jackStreams;

// In the order they are tried.
inline constexpr std::array<const AudioStreamKind*, 4> audioStreamKinds{&pipeWireStreams, &pulseStreams, &alsaStreams,
                                                                        &jackStreams};

// The first of kinds that opens, or only the one named by choice where choice is not empty;
// null when none opens. Gives the service's debug log (debuglog.h) of the kinds it tried, why
// each declined and which one plays, at what rate and buffer.
std::unique_ptr<AudioSink> openFirstStream(SynthEngine& engine, std::span<const AudioStreamKind* const> kinds,
                                           std::string_view choice);

// The first of audioStreamKinds that opens, or only the one that MIDITEST_AUDIO names.
std::unique_ptr<AudioSink> openSystemAudio(SynthEngine& engine);

}  // namespace winmm
