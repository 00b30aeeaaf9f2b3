#pragma once
// Names compared as a person types them: letters in any case (ASCII, as the sound servers' and
// the sequencer's names are written).

#include <string_view>

namespace winmm {

bool equalIgnoringCase(std::string_view a, std::string_view b);
bool containsIgnoringCase(std::string_view text, std::string_view part);

}  // namespace winmm
