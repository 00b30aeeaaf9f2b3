#pragma once
// The service's debug log on request: with MIDITEST_DEBUG=1 in the environment it
// writes on stderr which outputs it tried, why each declined and which one plays. Without it
// the service prints nothing.

#include <string_view>

namespace winmm {

// Whether the user asked for the debug log (MIDITEST_DEBUG set, and not to 0), as the
// environment said when the service first asked.
bool debugging();

// One line of the debug log, "miditest: " first; nothing unless debugging.
void debugLine(std::string_view line);

// One line on stderr whether debugging or not: for a setting the user made that cannot be
// followed.
void warningLine(std::string_view line);

}  // namespace winmm
