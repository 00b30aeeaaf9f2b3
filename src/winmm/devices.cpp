#include "devices.h"

#include "audiostreams.h"
#include "router.h"
#include "soundfonts.h"
#include "synthoutput.h"

namespace winmm {

Environment Environment::system()
{
    return {systemSoundfonts(), openSystemAudio, SequencerPort::open};
}

std::unique_ptr<MidiOutput> Devices::openMapper()
{
    auto sequencer = openSequencer();
    auto synthesizer = openSynthesizer();
    if (synthesizer == nullptr && sequencer == nullptr)
        return nullptr;
    return std::make_unique<MapperOutput>(std::move(synthesizer), std::move(sequencer));
}

std::shared_ptr<MidiOutput> Devices::openSynthesizer()
{
    if (engine_ != nullptr && audio_.expired() && engine_->failed())
        engine_.reset();  // every soundfont failed to load last time: look again
    if (engine_ == nullptr)
        engine_ = SynthEngine::load(environment_.soundfonts);
    if (engine_ == nullptr)
        return nullptr;
    auto audio = audio_.lock();
    if (audio == nullptr) {
        audio = AudioOutput::open(*engine_, environment_.openAudio);
        if (audio == nullptr)
            return nullptr;
        audio_ = audio;
    }
    return std::make_shared<SynthOutput>(*engine_, std::move(audio));
}

std::uint64_t Devices::audioUnderruns()
{
    const auto audio = audio_.lock();
    return audio != nullptr ? audio->underruns() : 0;
}

std::shared_ptr<SubscribableOutput> Devices::openSequencer()
{
    if (sequencer_ == nullptr)
        sequencer_ = environment_.openSequencer();
    return sequencer_;
}

}  // namespace winmm
