#include "devices.h"

#include "audiostreams.h"
#include "builtinsynthesizer.h"
#include "debuglog.h"
#include "mapperoutput.h"
#include "soundfonts.h"

namespace winmm {

namespace {

std::unique_ptr<SequencerPort> openSystemSequencer()
{
    Opening<SequencerPort> opening = SequencerPort::open();
    if (opening.device == nullptr)
        debugLine("sequencer: none: " + opening.reason);
    return std::move(opening.device);
}

}  // namespace

Environment Environment::system()
{
    return {[] { return BuiltinSynthesizer::load(systemSoundfonts(), openSystemAudio); }, openSystemSequencer};
}

std::unique_ptr<MidiOutput> Devices::openMapper()
{
    if (sequencer_ == nullptr) {
        sequencer_ = environment_.openSequencer();
        if (sequencer_ != nullptr && !followed_.empty())
            sequencer_->follow(followed_);
        else if (!followed_.empty() && !toldNoSequencer_) {
            warningLine("the ports named cannot be connected: this system has no ALSA sequencer "
                        "(load it with: sudo modprobe snd-seq)");
            toldNoSequencer_ = true;
        }
    }
    if (sequencer_ != nullptr && debugging())
        debugLine("sequencer: port " + sequencer_->address() +
                  (sequencer_->hasSubscribers() ? " has subscribers: messages go to them"
                                                : " has no subscribers: messages go to the synthesizer"));
    auto synthesizer = openSynthesizer();
    if (synthesizer == nullptr && sequencer_ == nullptr) {
        debugLine("no output: neither the synthesizer nor the sequencer opens");
        return nullptr;
    }
    return std::make_unique<MapperOutput>(std::move(synthesizer), sequencer_);
}

std::shared_ptr<MidiOutput> Devices::openSynthesizer()
{
    if (synthesizer_ == nullptr)
        synthesizer_ = environment_.loadSynthesizer();
    return synthesizer_ != nullptr ? synthesizer_->open() : nullptr;
}

void Devices::followPorts(std::vector<PortName> names)
{
    followed_ = std::move(names);
    if (sequencer_ != nullptr)
        sequencer_->follow(followed_);
}

std::uint64_t Devices::audioUnderruns()
{
    return synthesizer_ != nullptr ? synthesizer_->audioUnderruns() : 0;
}

}  // namespace winmm
