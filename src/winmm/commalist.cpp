#include "commalist.h"

namespace winmm {

void appendListed(std::string& list, std::string_view item)
{
    if (!list.empty())
        list += ", ";
    list += item;
}

}  // namespace winmm
