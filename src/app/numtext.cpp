#include "numtext.h"

#include <cstddef>

namespace numtext {

namespace {

constexpr std::int64_t kLargestDecimal = 2147483647;
constexpr int kMaxHexDigits = 8;

bool isDecimalDigit(char c)
{
    return c >= '0' && c <= '9';
}

int hexDigitValue(char c)
{
    if (isDecimalDigit(c))
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Reads digits[0..] as a hex number of at most eight significant digits.
bool readHex(std::string_view digits, std::uint32_t& value)
{
    if (digits.empty())
        return false;
    std::size_t significant = 0;
    std::uint32_t result = 0;
    for (char c : digits) {
        const int d = hexDigitValue(c);
        if (d < 0)
            return false;
        if (result == 0 && d == 0)
            continue;  // leading zero
        if (++significant > kMaxHexDigits)
            return false;
        result = result << 4 | static_cast<std::uint32_t>(d);
    }
    value = result;
    return true;
}

bool readDecimal(std::string_view digits, std::int64_t& magnitude)
{
    if (digits.empty())
        return false;
    std::int64_t result = 0;
    for (char c : digits) {
        if (!isDecimalDigit(c))
            return false;
        result = result * 10 + (c - '0');
        if (result > kLargestDecimal)
            return false;
    }
    magnitude = result;
    return true;
}

}  // namespace

ConversionError::ConversionError(std::string_view parsedText)
    : std::runtime_error("'" + std::string(parsedText) + "' is not a valid integer value")
{
}

std::int32_t parseInteger(std::string_view text)
{
    std::string_view rest = text;
    while (!rest.empty() && rest.front() == ' ')
        rest.remove_prefix(1);

    if (!rest.empty() && rest.front() == '$') {
        std::uint32_t pattern = 0;
        if (!readHex(rest.substr(1), pattern))
            throw ConversionError(text);
        return static_cast<std::int32_t>(pattern);
    }

    const bool negative = !rest.empty() && rest.front() == '-';
    if (!rest.empty() && (rest.front() == '-' || rest.front() == '+'))
        rest.remove_prefix(1);
    std::int64_t magnitude = 0;
    if (!readDecimal(rest, magnitude))
        throw ConversionError(text);
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

std::int32_t hexEntry(std::string_view fieldText)
{
    return parseInteger("$0" + std::string(fieldText));
}

std::int32_t decimalEntry(std::string_view fieldText)
{
    return parseInteger(fieldText);
}

std::string hexDisplay(std::int32_t value, int minDigits)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    auto bits = static_cast<std::uint32_t>(value);
    std::string reversed;
    do {
        reversed.push_back(kDigits[bits & 0xF]);
        bits >>= 4;
    } while (bits != 0);
    while (static_cast<int>(reversed.size()) < minDigits)
        reversed.push_back('0');
    return {reversed.rbegin(), reversed.rend()};
}

std::string decimalDisplay(std::int32_t value)
{
    return std::to_string(value);
}

}  // namespace numtext
