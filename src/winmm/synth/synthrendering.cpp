// The engine on the audio thread: it applies the messages that have arrived, as far as
// FluidSynth's event ring has room, renders, and counts the frames in which nothing sounded.
// It only ever tries the engine's locks, and holds one at a time: it never waits for a caller.

#include "synthengine.h"

#include <algorithm>
#include <cmath>

namespace winmm {

void SynthEngine::applyQueued()
{
    while (const auto message = queue_.front()) {
        if (!synth_->hasRoomFor(*message))
            return;
        // What FluidSynth can still refuse here is a note on a channel whose program the
        // soundfont lacks: silence, as on a sound module without that instrument.
        synth_->play(*message);
        queue_.pop();
    }
}

void SynthEngine::render(int frames, float* left, float* right)
{
    std::fill_n(left, frames, 0.0f);
    std::fill_n(right, frames, 0.0f);
    bool voicesSound = true;
    if (std::unique_lock api(apiMutex_, std::try_to_lock); api && synth_ != nullptr && sink_ != nullptr) {
        applyQueued();
        voicesSound = synth_->activeVoices() > 0 || !queue_.empty();
    }
    std::unique_lock render(renderMutex_, std::try_to_lock);
    if (!render || synth_ == nullptr || sink_ == nullptr)
        return;
    // Long silent, with nothing on its way: the silence is known without FluidSynth.
    if (!voicesSound && !synth_->eventsWaiting() && quietFrames_ >= static_cast<std::uint64_t>(synth_->sampleRate())) {
        quietFrames_ += static_cast<std::uint64_t>(frames);
        return;
    }
    if (!renderBlock(frames, left, right))
        return;
    countQuiet(frames, left, right, voicesSound);
    const float leftGain = leftGain_;
    const float rightGain = rightGain_;
    for (int i = 0; i < frames; ++i) {
        left[i] *= leftGain;
        right[i] *= rightGain;
    }
}

void SynthEngine::countQuiet(int frames, const float* left, const float* right, bool voicesSound)
{
    // Below this the reverb's tail is inaudible (-100 dBFS).
    constexpr float silentLevel = 1e-5f;
    const auto sounds = [](float sample) { return std::fabs(sample) > silentLevel; };
    if (voicesSound || std::any_of(left, left + frames, sounds) || std::any_of(right, right + frames, sounds))
        quietFrames_ = 0;
    else
        quietFrames_ += static_cast<std::uint64_t>(frames);
}

bool SynthEngine::renderBlock(int frames, float* left, float* right)
{
    if (!synth_->render(frames, left, right))
        return false;
    ++renders_;
    if (awaited_)  // set before the caller reads renders_: one of the two sees the other's write
        rendered_.release();
    return true;
}

}  // namespace winmm
