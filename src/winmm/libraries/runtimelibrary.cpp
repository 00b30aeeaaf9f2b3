#include "runtimelibrary.h"

#include "debuglog.h"

#include <dlfcn.h>

#include <string>

namespace winmm {

std::optional<RuntimeLibrary> RuntimeLibrary::open(const char* soname)
{
    void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        debugLine(std::string("library: ") + soname + " does not load: " + dlerror());
        return std::nullopt;
    }
    return RuntimeLibrary(handle, soname);
}

void* RuntimeLibrary::symbol(const char* name) const
{
    void* function = dlsym(handle_, name);
    if (function == nullptr)
        debugLine(std::string("library: ") + soname_ + " has no function " + name);
    return function;
}

}  // namespace winmm
