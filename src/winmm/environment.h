#pragma once
// The user's settings in the environment, as the service reads them.

#include <optional>
#include <string>

namespace winmm {

// The value of the environment variable name; nothing where it is unset or empty, which the
// service treats alike.
std::optional<std::string> environmentSetting(const char* name);

}  // namespace winmm
