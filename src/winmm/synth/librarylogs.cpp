/*
 * Takes over the log output of FluidSynth, ALSA and JACK. ALSA and JACK messages end in empty
 * handlers; FluidSynth's pass through one callback that counts lost events and keeps the latest
 * panic or error text. A lost event is recorded twice: in a flag of the thread that logged it,
 * which the next query clears, and in a total for the whole process.
 */
#include "librarylogs.h"

#include "loadedlibraries.h"

#include <alsa/asoundlib.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <utility>

namespace winmm {
namespace {

// Per thread, because FluidSynth calls its log function on the thread that logs: a caller sees its
// own losses and not another thread's.
thread_local bool droppedOnThisThread = false;
std::atomic<std::uint64_t> droppedTotal{0};
std::mutex errorsMutex;
std::uint64_t errorTotal = 0;
std::string lastError;

void onFluidLog(int level, const char* message, void* /*data*/)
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

void onAlsaError(const char*, int, const char*, int, const char*, ...) {}

void onJackMessage(const char*) {}

}  // namespace

void routeAlsaLogs()
{
    static std::once_flag once;
    std::call_once(once, [] {
        snd_lib_error_set_handler(onAlsaError);
    });
}

void routeFluidLogs(const FluidLibrary& fluid)
{
    for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
        fluid.fluid_set_log_function(level, onFluidLog, nullptr);
}

void routeJackLogs(const JackLibrary& jack)
{
    jack.jack_set_error_function(onJackMessage);
    jack.jack_set_info_function(onJackMessage);
}

bool takeDroppedEvent()
{
    // Reads and clears in one step, so a loss is reported once, however many events it covered.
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
