#include "fluidlogcounts.h"

#include "librarylogs.h"
#include "loadedlibraries.h"

#include <atomic>
#include <cstring>

namespace winmm::testing {
namespace {

std::atomic<std::uint64_t> dropped{0};
std::atomic<std::uint64_t> errors{0};

void countingHandler(int level, const char* message, void* data)
{
    if (message != nullptr && std::strstr(message, "Ringbuffer full") != nullptr)
        dropped.fetch_add(1, std::memory_order_relaxed);
    if (level == FLUID_PANIC || level == FLUID_ERR)
        errors.fetch_add(1, std::memory_order_relaxed);
    fluidLogHandler(level, message, data);
}

// Puts the counting handler in front of the service's, once FluidSynth has loaded.
void watch()
{
    static const bool watching = [] {
        const FluidLibrary* fluid = fluidLibrary();
        if (fluid == nullptr)
            return false;
        for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
            fluid->fluid_set_log_function(level, countingHandler, nullptr);
        return true;
    }();
    static_cast<void>(watching);
}

}  // namespace

std::uint64_t droppedEventCount()
{
    watch();
    return dropped.load(std::memory_order_relaxed);
}

std::uint64_t libraryErrorCount()
{
    watch();
    return errors.load(std::memory_order_relaxed);
}

}  // namespace winmm::testing
