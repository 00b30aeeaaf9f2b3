// Differential fuzzer: the integer text parse against a reference written the slow,
// obvious way (character classes and arithmetic on digit strings).

#include "numtext.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Whether text is one or more characters of a class (the C locale's).
bool allOf(const std::string& text, int (*inClass)(int))
{
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [inClass](unsigned char c) { return inClass(c) != 0; });
}

// Spaces, then "$" and hex digits, or an optional sign and decimal digits. Checked a character
// class at a time rather than by a regular expression: libstdc++'s matcher recurses once per
// character and overflows the stack on a few thousand.
std::optional<std::int32_t> referenceParse(const std::string& text)
{
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos)
        return std::nullopt;
    const std::string body = text.substr(start);
    if (body.front() == '$') {
        std::string digits = body.substr(1);
        if (!allOf(digits, isxdigit))
            return std::nullopt;
        digits.erase(0, digits.find_first_not_of('0'));
        if (digits.size() > 8)
            return std::nullopt;
        const auto pattern = digits.empty() ? 0ul : std::stoul(digits, nullptr, 16);
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(pattern));
    }
    const bool hasSign = body.front() == '+' || body.front() == '-';
    std::string digits = body.substr(hasSign ? 1 : 0);
    if (!allOf(digits, isdigit))
        return std::nullopt;
    digits.erase(0, digits.find_first_not_of('0'));
    if (digits.size() > 10)
        return std::nullopt;
    const long long magnitude = digits.empty() ? 0 : std::stoll(digits);
    if (magnitude > 2147483647)
        return std::nullopt;
    return static_cast<std::int32_t>(body.front() == '-' ? -magnitude : magnitude);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::optional<std::int32_t> actual;
    try {
        actual = numtext::parseInteger(text);
    } catch (const numtext::ConversionError&) {
    }
    if (actual != referenceParse(text))
        std::abort();
    if (actual) {
        if (numtext::hexEntry(numtext::hexDisplay(*actual, 3)) != *actual)
            std::abort();
        // The decimal display reads back through the decimal entry, except for -2147483648,
        // which only the hex form reaches and which the decimal entry rejects.
        std::optional<std::int32_t> readBack;
        try {
            readBack = numtext::decimalEntry(numtext::decimalDisplay(*actual));
        } catch (const numtext::ConversionError&) {
        }
        if (readBack != (*actual == INT32_MIN ? std::nullopt : actual))
            std::abort();
    }
    return 0;
}
