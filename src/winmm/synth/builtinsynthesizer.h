#pragma once
// The built-in synthesizer: one FluidSynth engine with the first soundfont that loads, and
// the audio output it plays through while handles use it.

#include "audiooutput.h"
#include "synthengine.h"
#include "synthesizer.h"

#include <filesystem>
#include <memory>
#include <vector>

namespace winmm {

class BuiltinSynthesizer final : public Synthesizer {
public:
    // Starts loading the first candidate that loads; null when no candidate is a soundfont.
    // The audio output comes from openAudio when the first handle opens.
    static std::unique_ptr<BuiltinSynthesizer> load(std::vector<std::filesystem::path> soundfonts,
                                                    AudioOutput::SinkOpener openAudio);

    std::shared_ptr<MidiOutput> open() override;
    std::uint64_t audioUnderruns() override;

private:
    BuiltinSynthesizer(std::vector<std::filesystem::path> soundfonts, AudioOutput::SinkOpener openAudio,
                       std::unique_ptr<SynthEngine> engine);

    std::vector<std::filesystem::path> soundfonts_;
    AudioOutput::SinkOpener openAudio_;
    std::unique_ptr<SynthEngine> engine_;
    std::weak_ptr<AudioOutput> audio_;  // open while handles use it
};

}  // namespace winmm
