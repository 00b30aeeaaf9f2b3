// The help document as the help window shows it: its marks, colours, fonts, listing and primer.

#include "helpdocument.h"

namespace {

using namespace helpdoc::test;

TEST_F(HelpDocument, ShowsNoControlWordsAndCarriesEveryMark)
{
    // Backslashes and braces are the markup's own characters, so one of them in the plain text
    // would mean that markup was shown instead of obeyed.
    const QString text = document->toPlainText();
    ASSERT_FALSE(text.isEmpty());
    EXPECT_FALSE(text.contains(u'\\'));
    EXPECT_FALSE(text.contains(u'{'));
    EXPECT_EQ(text.count(mark), 12) << "eleven hidden marks and the visible one";
}

TEST_F(HelpDocument, HiddenMarksAreWhiteAndBoldRightAfterTheirText)
{
    // The text of the cell in front of each mark; the first mark is a paragraph of its own.
    const QStringList places = {
        "",           "Note on",     "Channel maps",     "16 Hammond organ", "2 Electric grand piano", "41 Viola",
        "56 Trumpet", "65 Alto sax", "55 Orchestra hit", "63 SynthBrass 2",  "84 Lead 5 (charang)"};
    QStringList found;
    // Walks the runs of each paragraph, gathering in "before" the text already passed. At a white
    // run, the part after the last tab is the cell that the mark belongs to: "0x90-0x9F\tNote on"
    // gives "Note on". A mark that opens its paragraph gives an empty string, like the first place
    // in the list.
    for (auto block = document->begin(); block.isValid(); block = block.next()) {
        const auto all = runs(block);
        QString before;
        for (std::size_t i = 0; i < all.size(); ++i) {
            const TextRun& run = all[i];
            if (run.colour() == white) {
                EXPECT_EQ(run.text, mark);
                EXPECT_TRUE(run.bold()) << before.toStdString();
                found << before.section(u'\t', -1);
                // The text after a mark must be black again, or it would be hidden along with the
                // mark; a mark that ends its paragraph has nothing after it to check.
                if (i + 1 < all.size()) {
                    EXPECT_EQ(all[i + 1].colour(), black) << before.toStdString();
                }
            }
            before += run.text;
        }
    }
    // One comparison covers the number, the order and the places of the marks.
    EXPECT_EQ(joined(found), joined(places));
}

TEST_F(HelpDocument, AuthorLineShowsTheMarkInGreenCentredAndTheContactLineRightAligned)
{
    const auto author = find([](const QTextBlock& b) { return b.text().contains("rights reserved"); });
    ASSERT_TRUE(author.isValid());
    EXPECT_TRUE(author.text().endsWith(mark));
    // The mask drops the vertical alignment flags, which would otherwise make the comparison fail.
    EXPECT_EQ(author.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    // Every run must be green, the mark at the end included, which makes this the one mark that
    // the search for white runs does not meet.
    for (const TextRun& run : runs(author)) {
        EXPECT_EQ(run.colour(), green);
        EXPECT_TRUE(run.bold());
    }
    // The contact line has to be the very next paragraph, without an empty one between.
    const auto contact = author.next();
    EXPECT_TRUE(contact.text().startsWith("email: ")) << contact.text().toStdString();
    EXPECT_TRUE(contact.text().contains("@example.org"));
    EXPECT_EQ(contact.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
}

TEST_F(HelpDocument, ListingIsCourierNineWithBoldKeywordsNavyNamesAndTealNumbers)
{
    constexpr int listingLines = 13;
    const QStringList keywords = {"procedure", "var", "begin", "end"};
    const QStringList names = {"hmidi", "hmidi", "MIDI_MAPPER", "CALLBACK_NULL", "hmidi",
                               "hmidi", "hmidi", "hmidi",       "hmidi"};
    const QStringList numbers = {"0", "0", "$FFFFFFFF", "$00000EC0", "$00803390", "1000", "$00802690", "1000"};
    constexpr int statements = 8;

    auto block = find([](const QTextBlock& b) { return b.text().startsWith("procedure "); });
    ASSERT_TRUE(block.isValid());
    QStringList bold, navyRuns, tealRuns;
    int comments = 0;
    // Sorts the runs of the thirteen lines by their formatting into lists, which are compared as
    // wholes afterwards; a run with the wrong colour or weight therefore shows up as an extra or a
    // missing entry.
    for (int line = 0; line < listingLines; ++line, block = block.next()) {
        ASSERT_TRUE(block.isValid());
        for (const TextRun& run : runs(block)) {
            EXPECT_EQ(run.family(), "Courier New") << run.text.toStdString();
            EXPECT_EQ(run.format.fontPointSize(), 9) << run.text.toStdString();
            // Numbers are bold too, so teal is tested first to keep them out of the keywords.
            if (run.colour() == teal) {
                tealRuns << run.text;
                EXPECT_TRUE(run.bold()) << run.text.toStdString();
            } else if (run.bold()) {
                bold << run.text;
            }
            // Tested apart from the weight: a name that turned bold would land in both lists and
            // upset the keywords.
            if (run.colour() == navy)
                navyRuns << run.text;
            if (run.format.fontItalic()) {
                EXPECT_TRUE(run.text.startsWith("// ")) << run.text.toStdString();
                EXPECT_EQ(run.colour(), maroon) << run.text.toStdString();
                ++comments;
            }
        }
    }
    EXPECT_EQ(joined(bold), joined(keywords));
    EXPECT_EQ(joined(navyRuns), joined(names));
    EXPECT_EQ(joined(tealRuns), joined(numbers));
    // One comment for each statement.
    EXPECT_EQ(comments, statements);
}

TEST_F(HelpDocument, ResultCheckComparesInBoldCourier)
{
    const auto check = find([](const QTextBlock& b) { return b.text().endsWith("iresult = MMSYSERR_NOERROR"); });
    ASSERT_TRUE(check.isValid());
    const auto all = runs(check);
    // At least three runs are needed: two for the ending and one before it, whose font is checked
    // last. It also keeps the unsigned subtraction below from wrapping round.
    ASSERT_GE(all.size(), 3u);
    const struct {
        QString text;
        qreal points;
    } tail[] = {{"iresult = ", 9}, {"MMSYSERR_NOERROR", 8}};
    for (std::size_t i = 0; i < std::size(tail); ++i) {
        // Counts from the end: with five runs and a tail of two, i = 0 reads run 3 and i = 1 reads
        // run 4.
        const TextRun& run = all[all.size() - std::size(tail) + i];
        EXPECT_EQ(run.text, tail[i].text);
        EXPECT_EQ(run.family(), "Courier New");
        EXPECT_EQ(run.format.fontPointSize(), tail[i].points);
        EXPECT_TRUE(run.bold());
    }
    EXPECT_EQ(all.front().family(), "Arial");
}

TEST_F(HelpDocument, PrimerHasItsHeadingsInOrderAndShortCourierLines)
{
    const QStringList headings = {"PURPOSE",
                                  "REFERENCE",
                                  "CONVENTIONS",
                                  "PHYSICAL CONNECTOR SPECIFICATION",
                                  "ELECTRICAL SPECIFICATION",
                                  "DATA FORMAT",
                                  "VOICE MESSAGES",
                                  "MODE MESSAGES",
                                  "SYSTEM MESSAGES",
                                  "REAL TIME MESSAGES",
                                  "AND NOW, CLIMBING TO THE PULPIT ...."};
    constexpr int longestLine = 79;

    // The row of 98 asterisks divides the help from the primer. The checks start after it, so it
    // is not held to the limit of 79 characters itself.
    const auto separator = withText(QString(98, u'*'));
    ASSERT_TRUE(separator.isValid());
    QStringList found;
    for (auto block = separator.next(); block.isValid(); block = block.next()) {
        // A skipped paragraph escapes the checks of length and font as well.
        if (block.blockFormat().alignment() & (Qt::AlignHCenter | Qt::AlignRight))
            continue;  // the title lines are left-aligned; only the sign-off is not
        EXPECT_LE(block.text().size(), longestLine) << block.text().toStdString();
        for (const TextRun& run : runs(block))
            EXPECT_EQ(run.family(), "Courier New") << run.text.toStdString();
        const auto all = runs(block);
        // A heading is known by its format alone, wholly bold and starting at 8 points, so a bold
        // line of another size is not collected.
        if (isBold(block) && all.front().format.fontPointSize() == 8)
            found << block.text();
    }
    EXPECT_EQ(joined(found), joined(headings));
}

}  // namespace
