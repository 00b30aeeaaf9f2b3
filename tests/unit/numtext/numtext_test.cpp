#include "numtext.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

using numtext::ConversionError;

namespace {

struct EntryCase {
    std::string text;
    std::optional<std::int32_t> value;  // nullopt: the text is rejected
};

std::ostream& operator<<(std::ostream& os, const EntryCase& c)
{
    return os << '"' << c.text << '"';
}

const std::string twentyZeros(20, '0');
const std::string elevenZeros(11, '0');

class HexEntry : public testing::TestWithParam<EntryCase> {};
class DecimalEntry : public testing::TestWithParam<EntryCase> {};

void expectEntry(std::int32_t (*rule)(std::string_view), const EntryCase& c, const std::string& parsedText)
{
    if (c.value) {
        EXPECT_EQ(rule(c.text), *c.value);
        return;
    }
    try {
        rule(c.text);
        FAIL() << "accepted";
    } catch (const ConversionError& e) {
        EXPECT_EQ(std::string(e.what()), "'" + parsedText + "' is not a valid integer value");
    }
}

TEST_P(HexEntry, ReadsFieldTextWithDollarZeroInFront)
{
    expectEntry(numtext::hexEntry, GetParam(), "$0" + GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Table, HexEntry,
                         testing::Values(EntryCase{"", 0}, EntryCase{"0", 0}, EntryCase{"00", 0}, EntryCase{"000", 0},
                                         EntryCase{"ff", 255}, EntryCase{"FF", 255}, EntryCase{"0fF", 255},
                                         EntryCase{"1FF", 511}, EntryCase{"100", 256}, EntryCase{"aBcD", 43981},
                                         EntryCase{"FFFFFFFF", -1}, EntryCase{twentyZeros + "FF", 255},
                                         EntryCase{"123456789", std::nullopt}, EntryCase{"100000000", std::nullopt},
                                         EntryCase{" FF", std::nullopt}, EntryCase{"FF ", std::nullopt},
                                         EntryCase{"F F", std::nullopt}, EntryCase{"-1", std::nullopt},
                                         EntryCase{"+1", std::nullopt}, EntryCase{"$FF", std::nullopt},
                                         EntryCase{"0x1F", std::nullopt}, EntryCase{"1Fh", std::nullopt},
                                         EntryCase{"G", std::nullopt}, EntryCase{"1.0", std::nullopt}));

TEST_P(DecimalEntry, ReadsFieldTextAsItStands)
{
    expectEntry(numtext::decimalEntry, GetParam(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DecimalEntry,
    testing::Values(EntryCase{"0", 0}, EntryCase{"000", 0}, EntryCase{"-0", 0}, EntryCase{"+0", 0},
                    EntryCase{"65535", 65535}, EntryCase{"70000", 70000}, EntryCase{"+7", 7}, EntryCase{" 42", 42},
                    EntryCase{"   -7", -7}, EntryCase{"2147483647", 2147483647},
                    EntryCase{elevenZeros + "2147483647", 2147483647}, EntryCase{"-2147483647", -2147483647},
                    EntryCase{"2147483648", std::nullopt}, EntryCase{"-2147483648", std::nullopt},
                    EntryCase{"99999999999", std::nullopt}, EntryCase{"$1F", 31}, EntryCase{"$1f", 31},
                    EntryCase{" $1F", 31}, EntryCase{"$FFFFFFFF", -1},
                    EntryCase{"$80000000", std::numeric_limits<std::int32_t>::min()},
                    EntryCase{"$100000000", std::nullopt}, EntryCase{"", std::nullopt}, EntryCase{" ", std::nullopt},
                    EntryCase{"42 ", std::nullopt}, EntryCase{"4 2", std::nullopt}, EntryCase{"- 7", std::nullopt},
                    EntryCase{"-", std::nullopt}, EntryCase{"+", std::nullopt}, EntryCase{"$", std::nullopt},
                    EntryCase{"-$1", std::nullopt}, EntryCase{"$-1", std::nullopt}, EntryCase{"--1", std::nullopt},
                    EntryCase{"+-1", std::nullopt}, EntryCase{"1.0", std::nullopt}, EntryCase{"1,000", std::nullopt},
                    EntryCase{"0x10", std::nullopt}, EntryCase{"\t5", std::nullopt}));

struct DisplayCase {
    std::int32_t value;
    std::string hex;
    std::string decimal;
};

class Display : public testing::TestWithParam<DisplayCase> {};

TEST_P(Display, WritesHexWithThreeDigitsAndSignedDecimal)
{
    EXPECT_EQ(numtext::hexDisplay(GetParam().value, 3), GetParam().hex);
    EXPECT_EQ(numtext::decimalDisplay(GetParam().value), GetParam().decimal);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Display,
    testing::Values(DisplayCase{0, "000", "0"}, DisplayCase{7, "007", "7"}, DisplayCase{255, "0FF", "255"},
                    DisplayCase{4095, "FFF", "4095"}, DisplayCase{4096, "1000", "4096"},
                    DisplayCase{65535, "FFFF", "65535"}, DisplayCase{2147483647, "7FFFFFFF", "2147483647"},
                    DisplayCase{-1, "FFFFFFFF", "-1"},
                    DisplayCase{std::numeric_limits<std::int32_t>::min(), "80000000", "-2147483648"}));

TEST(HexDisplay, PadsOnlyUpToTheMinimumDigitCount)
{
    EXPECT_EQ(numtext::hexDisplay(0, 1), "0");
    EXPECT_EQ(numtext::hexDisplay(0xABC, 0), "ABC");
    EXPECT_EQ(numtext::hexDisplay(0xABC, 6), "000ABC");
}

// Values spread over the whole 32-bit range: both ends, powers of two and their
// neighbours, and a multiplicative walk through the rest.
std::vector<std::int32_t> valuesAcrossTheRange()
{
    std::vector<std::int32_t> values;
    for (int bit = 0; bit < 32; ++bit) {
        const std::uint32_t p = 1u << bit;
        for (std::uint32_t v : {p - 1, p, p + 1})
            values.push_back(static_cast<std::int32_t>(v));
    }
    std::uint32_t walk = 1;
    for (int i = 0; i < 10000; ++i) {
        walk = walk * 2654435761u + 12345u;
        values.push_back(static_cast<std::int32_t>(walk));
    }
    values.push_back(std::numeric_limits<std::int32_t>::min());
    values.push_back(std::numeric_limits<std::int32_t>::max());
    return values;
}

TEST(RoundTrip, HexEntryReadsBackWhatHexDisplayWrote)
{
    for (std::int32_t v : valuesAcrossTheRange())
        ASSERT_EQ(numtext::hexEntry(numtext::hexDisplay(v, 3)), v) << v;
}

TEST(RoundTrip, DecimalEntryReadsBackWhatDecimalDisplayWroteButTheMostNegative)
{
    for (std::int32_t v : valuesAcrossTheRange()) {
        if (v == std::numeric_limits<std::int32_t>::min()) {
            EXPECT_THROW(numtext::decimalEntry(numtext::decimalDisplay(v)), ConversionError);
            continue;
        }
        ASSERT_EQ(numtext::decimalEntry(numtext::decimalDisplay(v)), v) << v;
    }
}

}  // namespace
