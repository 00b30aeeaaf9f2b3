// Fuzzer for the RTF reader: any input is either rejected (exactly when it does not begin
// with "{\rtf"), leaving the document as it was, or read into a document no longer than the
// input.

#include "rtfreader.h"

#include <QTextDocument>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // One document for every input, as the help window keeps one: the reader replaces its
    // content each time, and building a document costs more than reading most inputs.
    static QTextDocument document;
    const std::string_view source(reinterpret_cast<const char*>(data), size);
    const int charactersBefore = document.characterCount();
    bool rejected = false;
    try {
        rtf::read(source, document);
    } catch (const rtf::ReadError&) {
        rejected = true;
    }
    if (rejected == source.starts_with("{\\rtf"))
        std::abort();
    if (rejected) {
        if (document.characterCount() != charactersBefore)
            std::abort();
    } else {
        // Every character and paragraph of the document comes from at least one byte.
        if (static_cast<std::size_t>(document.characterCount()) > size + 1)
            std::abort();
    }
    return 0;
}
