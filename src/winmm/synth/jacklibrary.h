#pragma once
// JACK's client library, loaded when a JACK server runs and the synthesizer plays through it
// rather than with the program: most desktops run no JACK server, and the library with its
// metadata database would otherwise load before every window.

#include <jack/jack.h>

namespace winmm {

// The JACK functions the service calls, each under its own name.
#define WINMM_JACK_FUNCTIONS(function)                                                                \
    function(jack_client_open) function(jack_client_close) function(jack_activate)                   \
    function(jack_get_sample_rate) function(jack_get_buffer_size) function(jack_port_register)       \
    function(jack_port_name) function(jack_port_get_buffer) function(jack_get_ports)                 \
    function(jack_connect) function(jack_free) function(jack_set_process_callback)                   \
    function(jack_set_xrun_callback) function(jack_on_info_shutdown) function(jack_set_error_function) \
    function(jack_set_info_function)

struct JackLibrary {
#define WINMM_JACK_MEMBER(name) decltype(&::name) name = nullptr;
    WINMM_JACK_FUNCTIONS(WINMM_JACK_MEMBER)
#undef WINMM_JACK_MEMBER
};

// JACK's functions, its library loaded by the first call (which keeps its messages off the
// terminal, see librarylogs.h); null when it cannot be loaded, the reason then in the debug
// account. Any thread may call it.
const JackLibrary* jackLibrary();

}  // namespace winmm
