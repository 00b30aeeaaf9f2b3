#pragma once
// One FluidSynth synthesizer with its settings, rendering at the sample rate it was made at.
// FluidSynth 2.4 and later cannot change a synthesizer's rate afterwards, so a new rate means
// a new synthesizer; it takes over the soundfont of the one it replaces instead of reading it
// again. The only place that calls FluidSynth, through the library loaded on first use
// (loadedlibraries.h).

#include "shortmessage.h"

#include <fluidsynth/types.h>

#include <filesystem>
#include <memory>

namespace winmm {

struct FluidLibrary;

class FluidSynthesizer {
public:
    // Null when FluidSynth does not load or cannot make one at this rate.
    static std::unique_ptr<FluidSynthesizer> create(int sampleRate, int polyphony);
    ~FluidSynthesizer();
    FluidSynthesizer(const FluidSynthesizer&) = delete;
    FluidSynthesizer& operator=(const FluidSynthesizer&) = delete;

    int sampleRate() const { return sampleRate_; }
    int polyphony() const;
    int activeVoices() const;

    // Whether FluidSynth takes the file for a soundfont it can read, without reading it.
    bool isSoundfont(const std::filesystem::path& path) const;
    // Loads the whole soundfont into memory (no sample waits for the disk while it plays).
    bool loadSoundfont(const std::filesystem::path& path);

    // Queues a channel message, or a system reset, for the renderer; other system messages
    // mean nothing to a synthesizer. False when FluidSynth refuses it or drops it.
    bool play(const ShortMessage& message);
    // Every controller and program at its default, every voice silenced at once.
    void reset();
    // Every voice silenced at once.
    void silence();

    // Renders frames of stereo audio, reverb and chorus mixed in; false when nothing was
    // rendered.
    bool render(int frames, float* left, float* right);

    // A synthesizer at another rate with this one's soundfont, programs and controllers
    // (pitch bend and its range included); nothing sounds in it. This one is left without a
    // soundfont. Null when no synthesizer can be made at that rate or it cannot take the
    // soundfont; this one then keeps everything. The soundfont moves as it is, which holds
    // because its samples are all in memory: a soundfont that loads samples on demand reads
    // them through the loader of the synthesizer that made it.
    std::unique_ptr<FluidSynthesizer> remakeAt(int sampleRate);

private:
    // play's FluidSynth call: false when FluidSynth refuses the message.
    bool queue(const ShortMessage& message);

    FluidSynthesizer(const FluidLibrary& fluid, fluid_settings_t* settings, fluid_synth_t* synth, int sampleRate)
        : fluid_(fluid), settings_(settings), synth_(synth), sampleRate_(sampleRate)
    {
    }
    void copyChannelsTo(fluid_synth_t* other) const;

    const FluidLibrary& fluid_;
    fluid_settings_t* settings_;
    fluid_synth_t* synth_;
    int sampleRate_;
};

}  // namespace winmm
