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
//
// PipeWire's and PulseAudio's client libraries are loaded on the thread that connects the
// synthesizer's stream: PulseAudio's brings a dozen others (libsndfile and its codecs among
// them), and loading them with the program would hold the window back.

#include <fluidsynth.h>
#include <jack/jack.h>
#include <pipewire/pipewire.h>
#include <pulse/pulseaudio.h>
#include <pulse/rtclock.h>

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
    function(new_fluid_defsfloader) \
    function(delete_fluid_sfloader) \
    function(fluid_sfloader_set_callbacks) \
    function(fluid_synth_add_sfloader) \
    function(fluid_synth_sfload) \
    function(fluid_synth_sfunload) \
    function(fluid_synth_sfcount) \
    function(fluid_synth_get_sfont) \
    function(fluid_synth_get_sfont_by_id) \
    function(fluid_synth_add_sfont) \
    function(fluid_synth_remove_sfont) \
    function(fluid_synth_get_polyphony) \
    function(fluid_synth_get_active_voice_count) \
    function(fluid_synth_count_midi_channels) \
    function(fluid_synth_get_channel_preset) \
    function(fluid_synth_get_program) \
    function(fluid_synth_program_select) \
    function(fluid_synth_program_change) \
    function(fluid_synth_program_reset) \
    function(fluid_synth_bank_select) \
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
    function(fluid_preset_get_sfont) \
    function(fluid_sfont_get_id) \
    function(fluid_preset_get_num)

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

#define WINMM_PIPEWIRE_FUNCTIONS(function) \
    function(pw_context_connect) \
    function(pw_context_destroy) \
    function(pw_context_new) \
    function(pw_core_disconnect) \
    function(pw_init) \
    function(pw_log_set_level) \
    function(pw_properties_new) \
    function(pw_proxy_destroy) \
    function(pw_stream_add_listener) \
    function(pw_stream_connect) \
    function(pw_stream_dequeue_buffer) \
    function(pw_stream_destroy) \
    function(pw_stream_new) \
    function(pw_stream_queue_buffer) \
    function(pw_stream_set_active) \
    function(pw_stream_state_as_string) \
    function(pw_stream_update_properties) \
    function(pw_thread_loop_destroy) \
    function(pw_thread_loop_get_loop) \
    function(pw_thread_loop_get_time) \
    function(pw_thread_loop_lock) \
    function(pw_thread_loop_new) \
    function(pw_thread_loop_signal) \
    function(pw_thread_loop_start) \
    function(pw_thread_loop_stop) \
    function(pw_thread_loop_timed_wait_full) \
    function(pw_thread_loop_unlock)

#define WINMM_PULSE_FUNCTIONS(function) \
    function(pa_context_connect) \
    function(pa_context_disconnect) \
    function(pa_context_errno) \
    function(pa_context_get_state) \
    function(pa_context_new_with_proplist) \
    function(pa_context_rttime_new) \
    function(pa_context_set_state_callback) \
    function(pa_context_unref) \
    function(pa_operation_unref) \
    function(pa_proplist_free) \
    function(pa_proplist_new) \
    function(pa_proplist_sets) \
    function(pa_rtclock_now) \
    function(pa_stream_begin_write) \
    function(pa_stream_connect_playback) \
    function(pa_stream_cork) \
    function(pa_stream_disconnect) \
    function(pa_stream_flush) \
    function(pa_stream_get_buffer_attr) \
    function(pa_stream_get_state) \
    function(pa_stream_new_with_proplist) \
    function(pa_stream_set_buffer_attr) \
    function(pa_stream_set_buffer_attr_callback) \
    function(pa_stream_set_state_callback) \
    function(pa_stream_set_underflow_callback) \
    function(pa_stream_set_write_callback) \
    function(pa_stream_unref) \
    function(pa_stream_write) \
    function(pa_strerror) \
    function(pa_threaded_mainloop_free) \
    function(pa_threaded_mainloop_get_api) \
    function(pa_threaded_mainloop_lock) \
    function(pa_threaded_mainloop_new) \
    function(pa_threaded_mainloop_signal) \
    function(pa_threaded_mainloop_start) \
    function(pa_threaded_mainloop_stop) \
    function(pa_threaded_mainloop_unlock) \
    function(pa_threaded_mainloop_wait)
// clang-format on

#define WINMM_FUNCTION_MEMBER(name) decltype(&::name) name = nullptr;
struct FluidLibrary {
    WINMM_FLUID_FUNCTIONS(WINMM_FUNCTION_MEMBER)
};
struct JackLibrary {
    WINMM_JACK_FUNCTIONS(WINMM_FUNCTION_MEMBER)
};
struct PipeWireLibrary {
    WINMM_PIPEWIRE_FUNCTIONS(WINMM_FUNCTION_MEMBER)
};
struct PulseLibrary {
    WINMM_PULSE_FUNCTIONS(WINMM_FUNCTION_MEMBER)
};
#undef WINMM_FUNCTION_MEMBER

// Each library's functions, the library loaded by the first call, which also keeps its log
// off the terminal (librarylogs.h); null when it cannot be loaded, the reason then in the
// debug log. Any thread may call them.
const FluidLibrary* fluidLibrary();
const JackLibrary* jackLibrary();
const PipeWireLibrary* pipeWireLibrary();
const PulseLibrary* pulseLibrary();

// For a stream that has made sure its library loads.
inline const PipeWireLibrary& pipeWire()
{
    return *pipeWireLibrary();
}
inline const PulseLibrary& pulse()
{
    return *pulseLibrary();
}

}  // namespace winmm
