#include "debuglog.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace winmm {

bool debugging()
{
    // Read once: the service's threads report while the program may change its environment.
    static const bool asked = [] {
        const char* value = std::getenv("MIDITEST_DEBUG");
        return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
    }();
    return asked;
}

void debugLine(std::string_view line)
{
    if (debugging())
        warningLine(line);
}

void warningLine(std::string_view line)
{
    // One write, so that lines of threads that report at once do not interleave.
    const std::string text = "miditest: " + std::string(line) + "\n";
    std::fwrite(text.data(), 1, text.size(), stderr);
}

}  // namespace winmm
