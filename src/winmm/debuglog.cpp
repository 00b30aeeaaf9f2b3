#include "debuglog.h"

#include "environment.h"

#include <cstdio>
#include <string>

namespace winmm {

bool debugging()
{
    // Read once: the service's threads report while the program may change its environment.
    static const bool asked = [] {
        const auto value = environmentSetting("MIDITEST_DEBUG");
        return value.has_value() && *value != "0";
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
