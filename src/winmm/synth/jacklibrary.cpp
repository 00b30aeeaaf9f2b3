/*
 * Binds JACK's functions once; the outcome is kept, so a failed load is never retried.
 */
#include "jacklibrary.h"

#include "librarylogs.h"
#include "runtimelibrary.h"

namespace winmm {
namespace {

const JackLibrary* load()
{
    static JackLibrary jack;
    const auto library = RuntimeLibrary::open(WINMM_JACK_SONAME);
#define WINMM_JACK_BIND(name) &&library->bind(#name, jack.name)
    // The leading true gives the first && its left operand; the first failed bind ends the chain.
    if (!library || !(true WINMM_JACK_FUNCTIONS(WINMM_JACK_BIND)))
        return nullptr;
#undef WINMM_JACK_BIND
    routeJackLogs(jack);
    return &jack;
}

}  // namespace

const JackLibrary* jackLibrary()
{
    static const JackLibrary* const library = load();
    return library;
}

}  // namespace winmm
