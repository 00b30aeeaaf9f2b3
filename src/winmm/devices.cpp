#include "devices.h"

#include "audiostreams.h"
#include "builtinsynthesizer.h"
#include "router.h"
#include "soundfonts.h"

namespace winmm {

Environment Environment::system()
{
    return {[] { return BuiltinSynthesizer::load(systemSoundfonts(), openSystemAudio); }, SequencerPort::open};
}

std::unique_ptr<MidiOutput> Devices::openMapper()
{
    if (sequencer_ == nullptr)
        sequencer_ = environment_.openSequencer();
    auto synthesizer = openSynthesizer();
    if (synthesizer == nullptr && sequencer_ == nullptr)
        return nullptr;
    return std::make_unique<MapperOutput>(std::move(synthesizer), sequencer_);
}

std::shared_ptr<MidiOutput> Devices::openSynthesizer()
{
    if (synthesizer_ == nullptr)
        synthesizer_ = environment_.loadSynthesizer();
    return synthesizer_ != nullptr ? synthesizer_->open() : nullptr;
}

std::uint64_t Devices::audioUnderruns()
{
    return synthesizer_ != nullptr ? synthesizer_->audioUnderruns() : 0;
}

}  // namespace winmm
