#include "rtfreader.h"

#include "reader.h"

namespace rtf {

void read(std::string_view source, QTextDocument& document)
{
    if (!source.starts_with("{\\rtf"))
        throw ReadError("The text is not RTF: it does not begin with {\\rtf");
    Reader(document).read(source);
}

}  // namespace rtf
