#pragma once
// Lists in the debug log and the warnings: items separated by ", ".

#include <string>
#include <string_view>

namespace winmm {

// Adds item to the end of list, after a comma where the list has items already.
void appendListed(std::string& list, std::string_view item);

}  // namespace winmm
