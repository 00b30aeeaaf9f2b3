#pragma once
// The built-in synthesizer as one handle's output. Handles share the engine and its audio
// output: the output opens with the first handle and closes with the last.

#include "audiooutput.h"
#include "midioutput.h"
#include "synthengine.h"

#include <memory>

namespace winmm {

class SynthOutput final : public MidiOutput {
public:
    SynthOutput(SynthEngine& engine, std::shared_ptr<AudioOutput> audio)
        : engine_(engine), audio_(std::move(audio))
    {
    }

    // A message that no sink would play answers MIDIERR_NOTREADY and is not kept for later.
    MMRESULT send(const ShortMessage& message) override
    {
        return playing([&] { return engine_.play(message); });
    }
    MMRESULT setVolume(float left, float right) override
    {
        engine_.setVolume(left, right);
        return MMSYSERR_NOERROR;
    }
    MMRESULT reset() override
    {
        return playing([&] { return engine_.releaseAll(); });
    }

private:
    // Runs a call on the engine; when its sink has stopped, once more after the audio output
    // has reopened.
    template <typename Call>
    MMRESULT playing(Call call)
    {
        if (const auto result = call())
            return *result;
        return audio_->ensurePlaying() ? call().value_or(MIDIERR_NOTREADY) : MIDIERR_NOTREADY;
    }

    SynthEngine& engine_;
    std::shared_ptr<AudioOutput> audio_;
};

}  // namespace winmm
