#include "devices.h"

#include "audiostreams.h"
#include "builtinsynthesizer.h"
#include "debuglog.h"
#include "soundfonts.h"

namespace winmm {

namespace {

// "the built-in synthesizer alone", "the mapper, following 'usb', '20:1'", as the debug log names a choice.
std::string describeChoice(const OutputChoice& choice)
{
    if (choice.route == OutputChoice::Route::Synthesizer)
        return "the built-in synthesizer alone";
    std::string text = "the mapper";
    for (std::size_t i = 0; i < choice.ports.size(); ++i)
        text += (i == 0 ? ", following '" : ", '") + choice.ports[i].text + "'";
    return text;
}

}  // namespace

Environment Environment::system()
{
    return {[] { return BuiltinSynthesizer::load(systemSoundfonts(), openSystemAudio); }, SequencerPort::open};
}

SequencerPort* Devices::sequencer()
{
    if (sequencer_ == nullptr) {  // looked for again each time: the module may be loaded meanwhile
        Opening<SequencerPort> opening = environment_.openSequencer();
        sequencer_ = std::move(opening.device);
        if (sequencer_ == nullptr) {
            if (opening.reason != noSequencer_)
                debugLine("sequencer: none: " + opening.reason);
            noSequencer_ = std::move(opening.reason);
            if (!choice_.ports.empty() && !toldNoSequencer_) {
                warningLine("the ports named cannot be connected: this system has no ALSA sequencer "
                            "(load it with: sudo modprobe snd-seq)");
                toldNoSequencer_ = true;
            }
            return nullptr;
        }
        if (!choice_.ports.empty())
            sequencer_->follow(choice_.ports);
        if (changed_)
            sequencer_->onChange(changed_);
    }
    return sequencer_.get();
}

std::unique_ptr<MapperOutput> Devices::openMapper()
{
    SequencerPort* port = sequencer();
    if (port != nullptr && debugging())
        debugLine("sequencer: port " + port->address() +
                  (port->hasSubscribers() ? " has subscribers: messages go to them"
                                          : " has no subscribers: messages go to the synthesizer"));
    auto synthesizer = openSynthesizer();
    if (synthesizer == nullptr && port == nullptr) {
        debugLine("no output: neither the synthesizer nor the sequencer opens");
        return nullptr;
    }
    return std::make_unique<MapperOutput>(std::move(synthesizer), sequencer_, choice_.route);
}

std::shared_ptr<MidiOutput> Devices::openSynthesizer()
{
    if (synthesizer_ == nullptr)
        synthesizer_ = environment_.loadSynthesizer();
    auto output = synthesizer_ != nullptr ? synthesizer_->open() : nullptr;
    synthesizerOpens_ = output != nullptr;
    return output;
}

void Devices::choose(OutputChoice choice)
{
    if (choice.route == OutputChoice::Route::Synthesizer)
        choice.ports.clear();
    choice_ = std::move(choice);
    debugLine("output: " + describeChoice(choice_) + " chosen");
    if (sequencer_ != nullptr)
        sequencer_->follow(choice_.ports);
    if (changed_)
        changed_();
}

OutputState Devices::state()
{
    OutputState state;
    state.route = choice_.route;
    state.synthesizer = synthesizerOpens_;
    if (SequencerPort* port = sequencer()) {
        state.chosen = port->followed();
        state.receivers = port->receivers();
        state.ports = port->receivingPorts();
    } else {
        state.noSequencer = noSequencer_;
        for (const PortName& name : choice_.ports)
            state.chosen.push_back({name, std::nullopt});
    }
    return state;
}

void Devices::onChange(std::function<void()> changed)
{
    changed_ = std::move(changed);
    if (sequencer_ != nullptr)
        sequencer_->onChange(changed_);
}

std::uint64_t Devices::audioUnderruns()
{
    return synthesizer_ != nullptr ? synthesizer_->audioUnderruns() : 0;
}

}  // namespace winmm
