#pragma once
// How FluidSynth opens the soundfont files it reads: the file itself, or, while a synthesizer
// loads a view of it (soundfontpresets.h) on the same thread, that view. The view is loaded
// under the file's own name, so that the samples FluidSynth reads later, when a channel selects
// the preset, come from the file itself and are shared with every other view of it in
// FluidSynth's sample cache, which knows a sample by its file's name.

#include "soundfontpresets.h"

#include <fluidsynth/types.h>

namespace winmm {

struct FluidLibrary;

// A soundfont loader of FluidSynth's own kind that opens files as above; null when FluidSynth
// cannot make one.
fluid_sfloader_t* newSoundfontLoader(const FluidLibrary& fluid, fluid_settings_t* settings);

// While this lives, opening the view's file on this thread opens the view.
class ViewBeingLoaded {
public:
    explicit ViewBeingLoaded(PresetView view);
    ~ViewBeingLoaded();
    ViewBeingLoaded(const ViewBeingLoaded&) = delete;
    ViewBeingLoaded& operator=(const ViewBeingLoaded&) = delete;
};

}  // namespace winmm
