#include "loadedlibraries.h"

#include "librarylogs.h"
#include "runtimelibrary.h"

namespace winmm {
namespace {

// Binds a library's functions into the one table of their type and routes its log, where the
// library has one that the service routes.
template <typename Table>
const Table* loadTable(const char* soname, bool (*bindAll)(const RuntimeLibrary&, Table&),
                       void (*route)(const Table&) = nullptr)
{
    static Table table;
    const auto library = RuntimeLibrary::open(soname);
    if (!library || !bindAll(*library, table))
        return nullptr;
    if (route != nullptr)
        route(table);
    return &table;
}

#define WINMM_BIND(name) &&library.bind(#name, functions.name)
bool bindFluid(const RuntimeLibrary& library, FluidLibrary& functions)
{
    return true WINMM_FLUID_FUNCTIONS(WINMM_BIND);
}
bool bindJack(const RuntimeLibrary& library, JackLibrary& functions)
{
    return true WINMM_JACK_FUNCTIONS(WINMM_BIND);
}
bool bindPipeWire(const RuntimeLibrary& library, PipeWireLibrary& functions)
{
    return true WINMM_PIPEWIRE_FUNCTIONS(WINMM_BIND);
}
bool bindPulse(const RuntimeLibrary& library, PulseLibrary& functions)
{
    return true WINMM_PULSE_FUNCTIONS(WINMM_BIND);
}
#undef WINMM_BIND

void routeFluidLogs(const FluidLibrary& fluid)
{
    for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
        fluid.fluid_set_log_function(level, fluidLogHandler, nullptr);
}

void routeJackLogs(const JackLibrary& jack)
{
    jack.jack_set_error_function(jackLogHandler);
    jack.jack_set_info_function(jackLogHandler);
}

}  // namespace

const FluidLibrary* fluidLibrary()
{
    static const FluidLibrary* const library = loadTable(WINMM_FLUIDSYNTH_SONAME, bindFluid, routeFluidLogs);
    return library;
}

const JackLibrary* jackLibrary()
{
    static const JackLibrary* const library = loadTable(WINMM_JACK_SONAME, bindJack, routeJackLogs);
    return library;
}

// PipeWire's and PulseAudio's streams keep their libraries' messages quiet themselves.
const PipeWireLibrary* pipeWireLibrary()
{
    static const PipeWireLibrary* const library = loadTable(WINMM_PIPEWIRE_SONAME, bindPipeWire);
    return library;
}

const PulseLibrary* pulseLibrary()
{
    static const PulseLibrary* const library = loadTable(WINMM_PULSE_SONAME, bindPulse);
    return library;
}

}  // namespace winmm
