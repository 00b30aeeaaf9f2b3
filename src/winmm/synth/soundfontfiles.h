#pragma once
// How FluidSynth opens the soundfont files it reads: a one-preset view (soundfontpresets.h) by
// the name it is registered under, any other file as it is. FluidSynth opens a soundfont again
// whenever a channel selects one of its presets whose samples are not in memory, so a view
// stays registered for as long as a synthesizer may hold the soundfont read from it.

#include "soundfontpresets.h"

#include <fluidsynth/types.h>

#include <memory>
#include <string>

namespace winmm {

struct FluidLibrary;

// A soundfont loader of FluidSynth's own kind that opens files as above; null when FluidSynth
// cannot make one.
fluid_sfloader_t* newSoundfontLoader(const FluidLibrary& fluid, fluid_settings_t* settings);

// A view, registered under a name of its own while this lives.
class RegisteredView {
public:
    explicit RegisteredView(PresetView view);
    ~RegisteredView();
    RegisteredView(const RegisteredView&) = delete;
    RegisteredView& operator=(const RegisteredView&) = delete;

    const std::string& name() const { return name_; }

private:
    std::string name_;
};

}  // namespace winmm
