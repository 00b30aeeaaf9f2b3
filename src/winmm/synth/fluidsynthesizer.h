#pragma once
// One FluidSynth synthesizer with its settings, rendering at the sample rate it was made at.
// FluidSynth 2.4 and later cannot change a synthesizer's rate afterwards, so a new rate means
// a new synthesizer; it takes over the soundfont of the one it replaces instead of reading it
// again.

#include <fluidsynth/types.h>

#include <filesystem>
#include <memory>

namespace winmm {

class FluidSynthesizer {
public:
    // Null when FluidSynth cannot make one at this rate.
    static std::unique_ptr<FluidSynthesizer> create(int sampleRate, int polyphony);
    ~FluidSynthesizer();
    FluidSynthesizer(const FluidSynthesizer&) = delete;
    FluidSynthesizer& operator=(const FluidSynthesizer&) = delete;

    fluid_synth_t* get() const { return synth_; }
    int sampleRate() const { return sampleRate_; }

    // Loads the whole soundfont into memory (no sample waits for the disk while it plays).
    bool loadSoundfont(const std::filesystem::path& path);

    // A synthesizer at another rate with this one's soundfont, programs and controllers
    // (pitch bend and its range included); nothing sounds in it. This one is left without a
    // soundfont. Null when no synthesizer can be made at that rate or it cannot take the
    // soundfont; this one then keeps everything. The soundfont moves as it is, which holds
    // because its samples are all in memory: a soundfont that loads samples on demand reads
    // them through the loader of the synthesizer that made it.
    std::unique_ptr<FluidSynthesizer> remakeAt(int sampleRate);

private:
    FluidSynthesizer(fluid_settings_t* settings, fluid_synth_t* synth, int sampleRate)
        : settings_(settings), synth_(synth), sampleRate_(sampleRate) {}
    void copyChannelsTo(fluid_synth_t* other) const;

    fluid_settings_t* settings_;
    fluid_synth_t* synth_;
    int sampleRate_;
};

}  // namespace winmm
