// Differential fuzzer: the integer text parse against a reference written the slow,
// obvious way (regular expressions and arbitrary-length arithmetic on strings).

#include "numtext.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <regex>
#include <string>

namespace {

std::optional<std::int32_t> referenceParse(const std::string& text)
{
    static const std::regex hexForm("^ *\\$([0-9A-Fa-f]+)$");
    static const std::regex decimalForm("^ *([+-]?)([0-9]+)$");
    std::smatch m;
    if (std::regex_match(text, m, hexForm)) {
        std::string digits = m[1].str();
        digits.erase(0, digits.find_first_not_of('0'));
        if (digits.size() > 8) return std::nullopt;
        const auto pattern = digits.empty() ? 0ul : std::stoul(digits, nullptr, 16);
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(pattern));
    }
    if (std::regex_match(text, m, decimalForm)) {
        std::string digits = m[2].str();
        digits.erase(0, digits.find_first_not_of('0'));
        if (digits.size() > 10) return std::nullopt;
        const long long magnitude = digits.empty() ? 0 : std::stoll(digits);
        if (magnitude > 2147483647) return std::nullopt;
        return static_cast<std::int32_t>(m[1].str() == "-" ? -magnitude : magnitude);
    }
    return std::nullopt;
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
    if (actual != referenceParse(text)) std::abort();
    if (actual) {
        if (numtext::hexEntry(numtext::hexDisplay(*actual, 3)) != *actual) std::abort();
        // The decimal display reads back through the decimal entry, except for -2147483648,
        // which only the hex form reaches and which the decimal entry rejects.
        std::optional<std::int32_t> readBack;
        try {
            readBack = numtext::decimalEntry(numtext::decimalDisplay(*actual));
        } catch (const numtext::ConversionError&) {
        }
        if (readBack != (*actual == INT32_MIN ? std::nullopt : actual)) std::abort();
    }
    return 0;
}
