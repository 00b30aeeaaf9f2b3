#include "environment.h"

#include <cstdlib>

namespace winmm {

std::optional<std::string> environmentSetting(const char* name)
{
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0')
        return std::nullopt;
    return value;
}

}  // namespace winmm
