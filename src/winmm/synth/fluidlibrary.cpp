#include "fluidlibrary.h"

#include "librarylogs.h"
#include "runtimelibrary.h"

namespace winmm {
namespace {

const FluidLibrary* load()
{
    static FluidLibrary fluid;
    const auto library = RuntimeLibrary::open(WINMM_FLUIDSYNTH_SONAME);
#define WINMM_FLUID_BIND(name) &&library->bind(#name, fluid.name)
    if (!library || !(true WINMM_FLUID_FUNCTIONS(WINMM_FLUID_BIND)))
        return nullptr;
#undef WINMM_FLUID_BIND
    routeFluidLogs(fluid);
    return &fluid;
}

}  // namespace

const FluidLibrary* fluidLibrary()
{
    static const FluidLibrary* const library = load();
    return library;
}

}  // namespace winmm
