#pragma once
// The built-in synthesizer as the mapper sees it: an output for each new handle, all playing
// on one engine through one audio output.

#include "midioutput.h"

#include <cstdint>
#include <memory>

namespace winmm {

class Synthesizer {
public:
    virtual ~Synthesizer() = default;
    // A new handle's output; null when the synthesizer cannot play (no soundfont). One that
    // has no audio output yet answers MIDIERR_NOTREADY until a sound server is there.
    virtual std::shared_ptr<MidiOutput> open() = 0;
    // How often the audio output ran out of audio since it opened; 0 while none is open.
    virtual std::uint64_t audioUnderruns() = 0;
};

}  // namespace winmm
