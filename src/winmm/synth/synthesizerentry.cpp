// The synthesizer module's entry point: the built-in synthesizer with the system's soundfonts
// and sound servers.

#include "audiostreams.h"
#include "builtinsynthesizer.h"
#include "soundfonts.h"

extern "C" __attribute__((visibility("default"))) winmm::Synthesizer* miditest_synthesizer()
{
    try {
        return winmm::BuiltinSynthesizer::load(winmm::systemSoundfonts(), winmm::openSystemAudio).release();
    } catch (...) {  // nothing crosses into the program but a result
        return nullptr;
    }
}
