#include "devices.h"

#include "router.h"
#include "synthesizermodule.h"

#include <utility>

namespace winmm {

Environment Environment::system()
{
    return {[] { return loadSynthesizerModule(synthesizerModulePath()); }, SequencerPort::open};
}

Devices::~Devices()
{
    if (preparation_.valid())
        preparation_.wait();
}

Devices::Found Devices::find(const Environment& environment)
{
    Found found;
    found.sequencer = environment.openSequencer();
    found.synthesizer = environment.loadSynthesizer();
    if (found.synthesizer != nullptr)
        found.synthesizerOutput = found.synthesizer->open();
    return found;
}

void Devices::prepare()
{
    if (!preparation_.valid() && synthesizer_ == nullptr && sequencer_ == nullptr)
        preparation_ = std::async(std::launch::async, find, environment_);
}

void Devices::takePrepared()
{
    if (!preparation_.valid())
        return;
    Found found = preparation_.get();
    synthesizer_ = std::move(found.synthesizer);
    preparedOutput_ = std::move(found.synthesizerOutput);
    sequencer_ = std::move(found.sequencer);
}

std::unique_ptr<MidiOutput> Devices::openMapper()
{
    takePrepared();
    if (sequencer_ == nullptr)
        sequencer_ = environment_.openSequencer();
    auto synthesizer = openSynthesizer();
    if (synthesizer == nullptr && sequencer_ == nullptr)
        return nullptr;
    return std::make_unique<MapperOutput>(std::move(synthesizer), sequencer_);
}

std::shared_ptr<MidiOutput> Devices::openSynthesizer()
{
    if (preparedOutput_ != nullptr)
        return std::exchange(preparedOutput_, nullptr);
    if (synthesizer_ == nullptr)
        synthesizer_ = environment_.loadSynthesizer();
    return synthesizer_ != nullptr ? synthesizer_->open() : nullptr;
}

std::uint64_t Devices::audioUnderruns()
{
    return synthesizer_ != nullptr ? synthesizer_->audioUnderruns() : 0;
}

}  // namespace winmm
