#include "builtinsynthesizer.h"

#include "synthoutput.h"

namespace winmm {

std::unique_ptr<BuiltinSynthesizer> BuiltinSynthesizer::load(std::vector<std::filesystem::path> soundfonts,
                                                              AudioOutput::SinkOpener openAudio)
{
    auto engine = SynthEngine::load(soundfonts);
    if (engine == nullptr)
        return nullptr;
    return std::unique_ptr<BuiltinSynthesizer>(
        new BuiltinSynthesizer(std::move(soundfonts), std::move(openAudio), std::move(engine)));
}

BuiltinSynthesizer::BuiltinSynthesizer(std::vector<std::filesystem::path> soundfonts,
                                       AudioOutput::SinkOpener openAudio, std::unique_ptr<SynthEngine> engine)
    : soundfonts_(std::move(soundfonts)), openAudio_(std::move(openAudio)), engine_(std::move(engine))
{
}

std::shared_ptr<MidiOutput> BuiltinSynthesizer::open()
{
    if (engine_ == nullptr || (audio_.expired() && engine_->failed())) {
        // Every soundfont failed to load last time: look again.
        engine_.reset();
        engine_ = SynthEngine::load(soundfonts_);
        if (engine_ == nullptr)
            return nullptr;
    }
    auto audio = audio_.lock();
    if (audio == nullptr) {
        audio = AudioOutput::open(*engine_, openAudio_);
        audio_ = audio;
    }
    return std::make_shared<SynthOutput>(*engine_, std::move(audio));
}

std::uint64_t BuiltinSynthesizer::audioUnderruns()
{
    const auto audio = audio_.lock();
    return audio != nullptr ? audio->underruns() : 0;
}

}  // namespace winmm
