#include "audiostreams.h"

namespace winmm {

std::unique_ptr<AudioSink> openSystemAudio(SynthEngine& engine)
{
    for (auto open : {openPipeWireStream, openPulseStream, openAlsaStream, openJackStream}) {
        if (auto sink = open(engine))
            return sink;
    }
    return nullptr;
}

}  // namespace winmm
