#pragma once
// FluidSynth, loaded when the first synthesizer is made rather than with the program. Its
// library brings some forty others (GLib, libinstpatch, libsndfile and its codecs, SDL2, ...):
// linked into the program, loading them and the longer search they made of every symbol the
// program bound cost a sixth of the main thread's work before the window showed. Loaded here,
// on the synthesizer's loading thread and into a scope of their own, they cost the window
// nothing, and no other library's symbols are looked up among theirs.

#include <fluidsynth.h>

namespace winmm {

// The FluidSynth functions the service calls, each under its own name.
#define WINMM_FLUID_FUNCTIONS(function)                                                                 \
    function(new_fluid_settings) function(delete_fluid_settings) function(fluid_settings_setint)      \
    function(fluid_settings_setnum) function(new_fluid_synth) function(delete_fluid_synth)            \
    function(fluid_set_log_function) function(fluid_is_soundfont) function(fluid_synth_sfload)         \
    function(fluid_synth_get_sfont) function(fluid_synth_add_sfont) function(fluid_synth_remove_sfont) \
    function(fluid_synth_get_polyphony) function(fluid_synth_get_active_voice_count)                   \
    function(fluid_synth_count_midi_channels) function(fluid_synth_get_channel_preset)                 \
    function(fluid_synth_get_program) function(fluid_synth_program_select)                             \
    function(fluid_synth_program_change) function(fluid_synth_noteon) function(fluid_synth_noteoff)   \
    function(fluid_synth_key_pressure) function(fluid_synth_channel_pressure) function(fluid_synth_cc) \
    function(fluid_synth_get_cc) function(fluid_synth_pitch_bend) function(fluid_synth_get_pitch_bend) \
    function(fluid_synth_pitch_wheel_sens) function(fluid_synth_get_pitch_wheel_sens)                 \
    function(fluid_synth_system_reset) function(fluid_synth_all_sounds_off) function(fluid_synth_process)

struct FluidLibrary {
#define WINMM_FLUID_MEMBER(name) decltype(&::name) name = nullptr;
    WINMM_FLUID_FUNCTIONS(WINMM_FLUID_MEMBER)
#undef WINMM_FLUID_MEMBER
};

// FluidSynth's functions, its library loaded by the first call (which routes its log, see
// librarylogs.h); null when it cannot be loaded, the reason then in the debug account. Any
// thread may call it.
const FluidLibrary* fluidLibrary();

}  // namespace winmm
