// Storage rules of the help document, checked on the file itself.

#include "helpsource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t lineCount = 700;
// Three fewer than the lines: the first two lines and the closing brace end no paragraph.
constexpr std::size_t paragraphCount = 697;
constexpr std::size_t groupCount = 5;
constexpr std::size_t viewLimit = 65536;

const std::set<std::string, std::less<>> allowedWords = {
    "rtf",      "ansi",    "ansicpg", "deff",        "deflang",  "deflangfe", "fonttbl", "f",
    "fswiss",   "fmodern", "fprq",    "fcharset",    "colortbl", "red",       "green",   "blue",
    "viewkind", "uc",      "pard",    "nowidctlpar", "tx",       "qc",        "qr",      "cf",
    "lang",     "fs",      "b",       "i",           "tab",      "line",      "par"};

// A final newline adds no empty line: "a\nb\n" and "a\nb" both give two lines, which is why the
// ending is checked separately.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        result.push_back(text.substr(start, end - start));
    if (start != text.size())
        result.push_back(text.substr(start));  // an unterminated last line
    return result;
}

// The name of every control word (a backslash and letters) in document order;
// a backslash followed by anything else is recorded as "\" plus that character.
std::vector<std::string> controlWords(std::string_view text)
{
    std::vector<std::string> words;
    for (std::size_t at = text.find('\\'); at != std::string_view::npos; at = text.find('\\', at)) {
        std::size_t end = at + 1;
        while (end < text.size() && std::isalpha(static_cast<unsigned char>(text[end])))
            ++end;
        // A number after the letters is not part of the name, so "\fs20" is recorded as "fs".
        words.emplace_back(end == at + 1 ? text.substr(at, 2) : text.substr(at + 1, end - at - 1));
        // Steps over both characters of an escape, so that the second of two backslashes does not
        // start another word. After a backslash at the very end the position lies past the text,
        // and find() then returns npos.
        at = std::max(end, at + 2);
    }
    return words;
}

class HelpFile : public testing::Test {
protected:
    // Must stay declared before sourceLines, which is built from it: members are initialised in
    // the order of their declaration.
    const std::string source = helpdoc::storedSource();
    const std::vector<std::string> sourceLines = lines(source);
};

TEST_F(HelpFile, IsPrintableAsciiWithoutTabs)
{
    for (std::size_t i = 0; i < sourceLines.size(); ++i) {
        const auto& line = sourceLines[i];
        // Taken as unsigned, so that bytes from 0x80 up compare as large and not as negative
        // numbers. A tab, 0x09, falls below the lower bound.
        const auto bad = std::find_if(line.begin(), line.end(), [](unsigned char c) { return c < 0x20 || c > 0x7e; });
        // The message is built only when the check fails, so "bad" is never dereferenced at the
        // end of a line.
        EXPECT_EQ(bad, line.end()) << "line " << i + 1 << ": byte "
                                   << static_cast<int>(static_cast<unsigned char>(*bad));
    }
}

TEST_F(HelpFile, HasItsLinesAndParagraphs)
{
    // Has to stop the test on failure, because the loop below indexes by lineCount.
    ASSERT_EQ(sourceLines.size(), lineCount);
    EXPECT_EQ(source.back(), '\n');
    EXPECT_TRUE(sourceLines.front().starts_with(" {\\rtf1")) << sourceLines.front();
    EXPECT_EQ(sourceLines.back(), "}");
    for (std::size_t i = 2; i + 1 < lineCount; ++i)
        EXPECT_TRUE(sourceLines[i].ends_with("\\par")) << "line " << i + 1;
    const auto words = controlWords(source);
    EXPECT_EQ(std::count(words.begin(), words.end(), "par"), paragraphCount);
}

TEST_F(HelpFile, UsesOnlyTheAllowedControlWords)
{
    std::set<std::string> used;
    for (const auto& word : controlWords(source)) {
        EXPECT_TRUE(allowedWords.contains(word)) << word;
        used.insert(word);
    }
    // Every word used is allowed, so equal sizes mean that the two sets are the same.
    EXPECT_EQ(used.size(), allowedWords.size()) << "some allowed control words are never used";
}

TEST_F(HelpFile, HasFiveBalancedGroupsInsideTheDocumentGroup)
{
    std::size_t opened = 0;
    int depth = 0;
    // The text starts with a space, so the document group's brace is at byte 1 and is the first of
    // the five counted. Escaped braces need no care here, since the test of the control words
    // refuses them.
    for (std::size_t at = 1; at < source.size(); ++at) {
        if (source[at] == '{') {
            ++opened;
            ++depth;
        } else if (source[at] == '}') {
            --depth;
            ASSERT_GE(depth, 0) << "unbalanced '}' at byte " << at;
            // Depth 0 may be reached only at the last brace, with nothing but a newline after it.
            if (depth == 0) {
                EXPECT_EQ(source.substr(at), "}\n") << "the document group closes early";
            }
        }
    }
    EXPECT_EQ(depth, 0);
    EXPECT_EQ(opened, groupCount);
}

TEST_F(HelpFile, FitsTheViewLimitWithCrLfLineEnds)
{
    const auto view = helpdoc::viewText();
    // Each of the 700 line ends grows from one character to two, which adds 700 to the size.
    EXPECT_EQ(view.size(), source.size() + lineCount);
    EXPECT_LE(view.size(), viewLimit);
    RecordProperty("view_characters", static_cast<int>(view.size()));
}

}  // namespace
