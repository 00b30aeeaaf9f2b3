#pragma once
// One FluidSynth synthesizer with its settings, rendering at the sample rate it was made at.
// FluidSynth 2.4 and later cannot change a synthesizer's rate afterwards, so a new rate means
// a new synthesizer; it takes over the soundfont of the one it replaces instead of reading it
// again. FluidSynth reads a preset's samples through the loader of the synthesizer that read
// the soundfont, so that one lives on, silent, for as long as any synthesizer plays its
// soundfont, and reads the presets the new one is given later.
// With soundfontfiles.h, the only place that calls FluidSynth, through the library loaded on
// first use (loadedlibraries.h).
//
// FluidSynth queues each event for its renderer in a ring of fixed size and silently drops
// events that do not fit, which loses note-offs and corrupts voice counts; it takes the ring's
// events in when a render starts a block of its own (of its internal buffer size), which not
// every render does. The synthesizer counts the slots each message it plays may take (what
// FluidSynth takes, measured: eventring.h) and frees them when a render takes them in, so that
// whoever plays keeps within the ring by asking hasRoomFor first.
//
// FluidSynth is given a preset when a channel first selects it, from a view of the soundfont
// that holds that preset alone (soundfontpresets.h), and its samples are read then and kept:
// the presets a reset selects (a General MIDI soundfont's piano and drum kit) as the soundfont
// loads, any other once a program change has selected it. Rendering never waits for the disk,
// and a soundfont of hundreds of megabytes costs only the presets in use. A soundfont laid out
// otherwise than FluidSynth reads one is given to it whole.

#include "shortmessage.h"
#include "soundfontpresets.h"

#include <fluidsynth/types.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <vector>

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
    // Loads the soundfont, with the samples of the presets a reset selects.
    bool loadSoundfont(const std::filesystem::path& path);
    // Keeps the samples of the presets the channels play in memory from now on: whatever
    // selects another preset later then never frees them while the audio thread plays.
    void keepChannelPresets();

    // Whether message fits in FluidSynth's ring before the next block.
    bool hasRoomFor(const ShortMessage& message) const;
    // Queues a channel message, or a system reset, for the renderer; other system messages
    // mean nothing to a synthesizer. False when FluidSynth refuses it or drops it.
    bool play(const ShortMessage& message);
    // Whether events wait in the ring for the next block.
    bool eventsWaiting() const { return ringSlots_ > 0; }
    // Every controller and program at its default, every voice silenced at once.
    void reset();
    // Every voice silenced at once.
    void silence();

    // Renders frames of stereo audio, reverb and chorus mixed in; false when nothing was
    // rendered. Any thread may render while one other calls the functions above.
    bool render(int frames, float* left, float* right);

    // A synthesizer at another rate with this one's soundfont, programs and controllers
    // (pitch bend and its range included); nothing sounds in it. This one is left without a
    // soundfont. Null when no synthesizer can be made at that rate or it cannot take the
    // soundfont; this one then keeps everything. The soundfont moves as it is, with the
    // samples it keeps.
    std::unique_ptr<FluidSynthesizer> remakeAt(int sampleRate);

private:
    // A FluidSynth synthesizer and its settings, deleted with their last owner.
    struct Instance;

    // play's FluidSynth call: false when FluidSynth refuses the message.
    bool queue(const ShortMessage& message);

    FluidSynthesizer(const FluidLibrary& fluid, std::shared_ptr<Instance> instance, int sampleRate);

    // Gives FluidSynth the soundfont's view with the preset alone, unless it has the preset.
    bool loadPreset(PresetNumber preset);
    // Gives FluidSynth the preset a program change on the channel selects: the one asked for,
    // or the one FluidSynth puts in its place where the soundfont lacks it.
    void loadPresetFor(int channel, int program);
    // Every soundfont FluidSynth holds, the views first loaded included.
    std::vector<fluid_sfont_t*> soundfonts() const;
    void unloadSoundfonts();
    void copyChannelsTo(fluid_synth_t* other) const;

    const FluidLibrary& fluid_;
    // The synthesizer that read the soundfont: this one's own instance, or that of the one it
    // replaced; while this one has a soundfont. Declared first, it outlives the instance that
    // plays the soundfont.
    std::shared_ptr<Instance> reader_;
    std::shared_ptr<Instance> instance_;
    fluid_synth_t* const synth_;  // the instance's
    int sampleRate_;
    int blockFrames_ = 0;
    int leftoverFrames_ = 0;          // rendered in FluidSynth's last block and not yet taken
    int ringCapacity_ = 0;            // the slots that may be filled before the renderer catches up
    std::atomic<int> ringSlots_ = 0;  // taken since FluidSynth last took its ring's events in
    // The soundfont's presets, given to FluidSynth one by one; none where it took the file whole.
    std::optional<SoundfontPresets> presets_;
    std::set<PresetNumber> loadedPresets_;
};

}  // namespace winmm
