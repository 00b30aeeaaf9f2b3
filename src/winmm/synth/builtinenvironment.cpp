#include "builtinenvironment.h"

#include "audiostreams.h"
#include "builtinsynthesizer.h"
#include "soundfonts.h"

namespace winmm {

Environment systemWithBuiltinSynthesizer()
{
    return {[] { return BuiltinSynthesizer::load(systemSoundfonts(), openSystemAudio); }, SequencerPort::open};
}

}  // namespace winmm
