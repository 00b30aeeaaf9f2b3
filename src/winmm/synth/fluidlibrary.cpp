#include "fluidlibrary.h"

#include "debuglog.h"
#include "librarylogs.h"

#include <dlfcn.h>

#include <string>

namespace winmm {
namespace {

// Every function bound as the library loads, on the loading thread, so that none is looked up
// later on a sound server's real-time thread. Null with the reason in the debug account when
// the library or one of its functions is missing.
const FluidLibrary* load()
{
    void* handle = dlopen(WINMM_FLUIDSYNTH_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        debugLine(std::string("synthesizer: FluidSynth does not load: ") + dlerror());
        return nullptr;
    }
    static FluidLibrary library;
    bool complete = true;
#define WINMM_FLUID_RESOLVE(name)                                                     \
    library.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name));         \
    if (library.name == nullptr) {                                                    \
        debugLine("synthesizer: " WINMM_FLUIDSYNTH_SONAME " lacks " #name);           \
        complete = false;                                                             \
    }
    WINMM_FLUID_FUNCTIONS(WINMM_FLUID_RESOLVE)
#undef WINMM_FLUID_RESOLVE
    if (!complete)
        return nullptr;  // the library stays loaded: its constructors have run
    routeFluidLogs(library);
    return &library;
}

}  // namespace

const FluidLibrary* fluidLibrary()
{
    static const FluidLibrary* const library = load();
    return library;
}

}  // namespace winmm
