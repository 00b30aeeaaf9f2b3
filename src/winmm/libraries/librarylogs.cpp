#include "librarylogs.h"

#include <alsa/asoundlib.h>
#include <fluidsynth.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <utility>

namespace winmm {
namespace {

thread_local bool droppedOnThisThread = false;
std::atomic<std::uint64_t> droppedTotal{0};
std::mutex errorsMutex;
std::uint64_t errorTotal = 0;
std::string lastError;

void onAlsaError(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void fluidLogHandler(int level, const char* message, void* /*data*/)
{
    if (message == nullptr)
        return;
    // The one message FluidSynth gives when its event queue is full and the event is lost.
    if (std::strstr(message, "Ringbuffer full") != nullptr) {
        droppedOnThisThread = true;
        droppedTotal.fetch_add(1, std::memory_order_relaxed);
    }
    if (level == FLUID_PANIC || level == FLUID_ERR) {
        std::lock_guard lock(errorsMutex);
        ++errorTotal;
        lastError = message;
    }
}

void jackLogHandler(const char*) {}

void routeAlsaLogs()
{
    static std::once_flag once;
    std::call_once(once, [] {
        snd_lib_error_set_handler(onAlsaError);
    });
}

bool takeDroppedEvent()
{
    return std::exchange(droppedOnThisThread, false);
}

std::uint64_t droppedEventCount()
{
    return droppedTotal.load(std::memory_order_relaxed);
}

std::uint64_t libraryErrorCount()
{
    std::lock_guard lock(errorsMutex);
    return errorTotal;
}

std::string lastLibraryError()
{
    std::lock_guard lock(errorsMutex);
    return lastError;
}

}  // namespace winmm
