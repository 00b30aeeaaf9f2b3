// Message length by status, running status, and the statuses a short message cannot carry;
// what a message means: note on or off, its 7-bit data, the messages that release a channel.

#include "shortmessage.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using winmm::MessageComposer;
using winmm::ShortMessage;

struct LengthCase {
    std::uint8_t status;
    int length;
};

class MessageLength : public ::testing::TestWithParam<LengthCase> {};

TEST_P(MessageLength, FollowsTheStatus)
{
    EXPECT_EQ(winmm::messageLength(GetParam().status), GetParam().length);
}

INSTANTIATE_TEST_SUITE_P(AllKinds, MessageLength,
                         ::testing::Values(LengthCase{0x00, 0}, LengthCase{0x7F, 0}, LengthCase{0x80, 3},
                                           LengthCase{0x9F, 3}, LengthCase{0xA3, 3}, LengthCase{0xB0, 3},
                                           LengthCase{0xC1, 2}, LengthCase{0xDF, 2}, LengthCase{0xE5, 3},
                                           LengthCase{0xF0, 0}, LengthCase{0xF1, 2}, LengthCase{0xF2, 3},
                                           LengthCase{0xF3, 2}, LengthCase{0xF6, 1}, LengthCase{0xF7, 0},
                                           LengthCase{0xF8, 1}, LengthCase{0xFE, 1}, LengthCase{0xFF, 1}));

// A sequence of words on one handle and the bytes each composes to (length 0: refused).
struct ComposeCase {
    const char* name;
    std::vector<DWORD> words;
    std::vector<ShortMessage> expected;
};

class Composer : public ::testing::TestWithParam<ComposeCase> {};

TEST_P(Composer, ComposesTheBytes)
{
    MessageComposer composer;
    const auto& words = GetParam().words;
    ASSERT_EQ(words.size(), GetParam().expected.size());
    for (std::size_t i = 0; i < words.size(); ++i) {
        const auto composed = composer.compose(words[i]);
        const ShortMessage& expected = GetParam().expected[i];
        if (expected.length == 0) {
            EXPECT_FALSE(composed) << "word " << i;
            continue;
        }
        ASSERT_TRUE(composed) << "word " << i;
        EXPECT_EQ(composed->length, expected.length) << "word " << i;
        EXPECT_EQ(composed->bytes, expected.bytes) << "word " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Words, Composer,
    ::testing::Values(ComposeCase{"NoteOnKeepsDataAboveSevenBits", {0x00803191}, {{{0x91, 0x31, 0x80}, 3}}},
                      ComposeCase{"TopByteIgnored", {0xAB003181}, {{{0x81, 0x31, 0x00}, 3}}},
                      ComposeCase{"ProgramChangeHasOneDataByte", {0x00800EC1}, {{{0xC1, 0x0E, 0x00}, 2}}},
                      ComposeCase{"RunningStatusContinuesTheLastChannelStatus",
                                  {0x00403C90, 0x00004040},
                                  {{{0x90, 0x3C, 0x40}, 3}, {{0x90, 0x40, 0x40}, 3}}},
                      ComposeCase{"RunningStatusOfAProgramChange",
                                  {0x000005C0, 0x00000007},
                                  {{{0xC0, 0x05, 0}, 2}, {{0xC0, 0x07, 0}, 2}}},
                      ComposeCase{"DataWithoutAnyStatusIsRefused", {0x00004031}, {{}}},
                      ComposeCase{"SystemExclusiveBytesAreRefused", {0x000000F0, 0x000000F7}, {{}, {}}},
                      ComposeCase{"RealTimeKeepsTheRunningStatus",
                                  {0x00403C90, 0x000000F8, 0x00004040},
                                  {{{0x90, 0x3C, 0x40}, 3}, {{0xF8, 0, 0}, 1}, {{0x90, 0x40, 0x40}, 3}}},
                      ComposeCase{"SystemCommonEndsTheRunningStatus",
                                  {0x00403C90, 0x000000F6, 0x00004040},
                                  {{{0x90, 0x3C, 0x40}, 3}, {{0xF6, 0, 0}, 1}, {}}},
                      ComposeCase{"RefusedWordKeepsTheRunningStatus",
                                  {0x00403C90, 0x000000F0, 0x00004040},
                                  {{{0x90, 0x3C, 0x40}, 3}, {}, {{0x90, 0x40, 0x40}, 3}}},
                      ComposeCase{"SongPositionHasTwoDataBytes", {0x00127FF2}, {{{0xF2, 0x7F, 0x12}, 3}}}),
    [](const auto& info) { return std::string(info.param.name); });

struct MeaningCase {
    ShortMessage message;
    bool noteOn, noteOff;
    std::uint8_t data1, data2;
};

class Meaning : public ::testing::TestWithParam<MeaningCase> {};

TEST_P(Meaning, NoteOnOffAndSevenBitData)
{
    const MeaningCase& c = GetParam();
    EXPECT_EQ(c.message.isNoteOn(), c.noteOn);
    EXPECT_EQ(c.message.isNoteOff(), c.noteOff);
    EXPECT_EQ(c.message.data(1), c.data1);
    EXPECT_EQ(c.message.data(2), c.data2);
}

INSTANTIATE_TEST_SUITE_P(Messages, Meaning,
                         ::testing::Values(MeaningCase{{{0x91, 0x31, 0x40}, 3}, true, false, 0x31, 0x40},
                                           MeaningCase{{{0x91, 0x31, 0x00}, 3}, false, true, 0x31, 0x00},
                                           MeaningCase{{{0x8F, 0x31, 0x40}, 3}, false, true, 0x31, 0x40},
                                           MeaningCase{{{0x90, 0x80, 0x80}, 3}, true, false, 0x7F, 0x7F},
                                           MeaningCase{{{0x80, 0xFF, 0x00}, 3}, false, true, 0x7F, 0x00},
                                           MeaningCase{{{0xB0, 0x40, 0x00}, 3}, false, false, 0x40, 0x00},
                                           MeaningCase{{{0xA0, 0x31, 0x00}, 3}, false, false, 0x31, 0x00}));

TEST(ChannelReleases, SustainOffAndAllNotesOffOnEverySixteenChannels)
{
    std::set<std::array<std::uint8_t, 3>> expected;
    for (std::uint8_t channel = 0; channel < 16; ++channel) {
        expected.insert({static_cast<std::uint8_t>(0xB0 | channel), 64, 0});
        expected.insert({static_cast<std::uint8_t>(0xB0 | channel), 123, 0});
    }
    std::set<std::array<std::uint8_t, 3>> released;
    for (const ShortMessage& message : winmm::channelReleases) {
        EXPECT_EQ(message.length, 3);
        released.insert(message.bytes);
    }
    EXPECT_EQ(released, expected);
    EXPECT_EQ(winmm::channelReleases.size(), expected.size()) << "each once";
}

}  // namespace
