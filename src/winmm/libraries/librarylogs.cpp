#include "librarylogs.h"

#include <alsa/asoundlib.h>
#include <fluidsynth.h>

#include <cstring>
#include <mutex>
#include <utility>

namespace winmm {
namespace {

thread_local bool droppedOnThisThread = false;
std::mutex errorsMutex;
std::string lastError;

void onAlsaError(const char*, int, const char*, int, const char*, ...)
{
}

}  // namespace

void fluidLogHandler(int level, const char* message, void* /*data*/)
{
    if (message == nullptr)
        return;
    // The one message FluidSynth gives when its event queue is full and the event is lost.
    if (std::strstr(message, "Ringbuffer full") != nullptr) {
        droppedOnThisThread = true;
    }
    if (level == FLUID_PANIC || level == FLUID_ERR) {
        std::lock_guard lock(errorsMutex);
        lastError = message;
    }
}

void jackLogHandler(const char*)
{
}

void routeAlsaLogs()
{
    static std::once_flag once;
    std::call_once(once, [] { snd_lib_error_set_handler(onAlsaError); });
}

bool takeDroppedEvent()
{
    return std::exchange(droppedOnThisThread, false);
}

std::string lastLibraryError()
{
    std::lock_guard lock(errorsMutex);
    return lastError;
}

}  // namespace winmm
