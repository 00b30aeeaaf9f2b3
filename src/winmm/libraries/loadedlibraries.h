#pragma once
// The libraries the service loads when it first needs them rather than with the program
// (runtimelibrary.h), as tables of the functions it calls, each member named as its function.
//
// FluidSynth is loaded on the synthesizer's loading thread. Its library brings dozens of
// others (GLib, libinstpatch, libsndfile and its codecs, SDL2, ...): linked into the program,
// loading them, and the longer search they made of every symbol the program bound, would
// hold the window back.
//
// JACK's client library is loaded when a JACK server runs and the synthesizer plays through
// it: most desktops run none, and the library with its metadata database would otherwise load
// before every window.

#include <fluidsynth.h>
#include <jack/jack.h>

namespace winmm {

// clang-format off
#define WINMM_FLUID_FUNCTIONS(function) \
    function(new_fluid_settings) \
    function(delete_fluid_settings) \
    function(fluid_settings_setint) \
    function(fluid_settings_setnum) \
    function(new_fluid_synth) \
    function(delete_fluid_synth) \
    function(fluid_set_log_function) \
    function(fluid_is_soundfont) \
    function(fluid_synth_sfload) \
    function(fluid_synth_get_sfont) \
    function(fluid_synth_add_sfont) \
    function(fluid_synth_remove_sfont) \
    function(fluid_synth_get_polyphony) \
    function(fluid_synth_get_active_voice_count) \
    function(fluid_synth_count_midi_channels) \
    function(fluid_synth_get_channel_preset) \
    function(fluid_synth_get_program) \
    function(fluid_synth_program_select) \
    function(fluid_synth_program_change) \
    function(fluid_synth_noteon) \
    function(fluid_synth_noteoff) \
    function(fluid_synth_key_pressure) \
    function(fluid_synth_channel_pressure) \
    function(fluid_synth_cc) \
    function(fluid_synth_get_cc) \
    function(fluid_synth_pitch_bend) \
    function(fluid_synth_get_pitch_bend) \
    function(fluid_synth_pitch_wheel_sens) \
    function(fluid_synth_get_pitch_wheel_sens) \
    function(fluid_synth_system_reset) \
    function(fluid_synth_all_sounds_off) \
    function(fluid_synth_process) \
    function(fluid_synth_get_internal_bufsize) \
    function(fluid_synth_pin_preset) \
    function(fluid_preset_get_banknum) \
    function(fluid_preset_get_num) \
    function(fluid_synth_get_sfont_by_id) \
    function(delete_fluid_sfont)

#define WINMM_JACK_FUNCTIONS(function) \
    function(jack_client_open) \
    function(jack_client_close) \
    function(jack_activate) \
    function(jack_get_sample_rate) \
    function(jack_get_buffer_size) \
    function(jack_port_register) \
    function(jack_port_name) \
    function(jack_port_get_buffer) \
    function(jack_get_ports) \
    function(jack_connect) \
    function(jack_free) \
    function(jack_set_process_callback) \
    function(jack_set_xrun_callback) \
    function(jack_on_info_shutdown) \
    function(jack_set_error_function) \
    function(jack_set_info_function)
// clang-format on

#define WINMM_FUNCTION_MEMBER(name) decltype(&::name) name = nullptr;
struct FluidLibrary {
    WINMM_FLUID_FUNCTIONS(WINMM_FUNCTION_MEMBER)
};
struct JackLibrary {
    WINMM_JACK_FUNCTIONS(WINMM_FUNCTION_MEMBER)
};
#undef WINMM_FUNCTION_MEMBER

// Each library's functions, the library loaded by the first call, which also keeps its log
// off the terminal (librarylogs.h); null when it cannot be loaded, the reason then in the
// debug log. Any thread may call them.
const FluidLibrary* fluidLibrary();
const JackLibrary* jackLibrary();

}  // namespace winmm
