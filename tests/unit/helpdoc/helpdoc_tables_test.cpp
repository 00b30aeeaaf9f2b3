// The help document's tables as the help window shows them: the status table, the control
// change list and the General MIDI programs.

#include "helpdocument.h"

#include <map>
#include <set>
#include <vector>

namespace {

using namespace helpdoc::test;

TEST_F(HelpDocument, StatusTableIntroductionIsBold)
{
    // The header row serves as the anchor, since the introduction is defined by its position: the
    // nearest paragraph above that is not empty.
    const auto header = withText("MIDI status\tDescription\tMap types\tParameters");
    ASSERT_TRUE(header.isValid());
    auto intro = header.previous();
    while (intro.isValid() && intro.text().isEmpty())
        intro = intro.previous();
    ASSERT_TRUE(intro.isValid());
    EXPECT_TRUE(intro.text().contains("status bytes")) << intro.text().toStdString();
    EXPECT_TRUE(isBold(intro));
}

TEST_F(HelpDocument, StatusTableHasItsHeaderAndRowsAsCells)
{
    const QStringList header = {"MIDI status", "Description", "Map types", "Parameters"};
    // The cells include their hidden marks, so a mark that moves to another cell fails here as
    // well as in the test of the marks.
    const std::vector<QStringList> rows = {
        {"0x80-0x8F", "Note off", "Channel maps, key maps", "1 byte pitch, followed by 1 byte velocity"},
        {"0x90-0x9F", "Note on" + mark, "Channel maps, key maps", "1 byte pitch, followed by 1 byte velocity"},
        {"0xA0-0xAF", "Polyphonic-key aftertouch", "Channel maps, key maps",
         "1 byte pitch, 1 byte pressure (after-touch)"},
        {"0xB0-0xBF", "Control change", "Channel maps, patch maps", "1 byte parameter number, 1 byte setting"},
        {"0xC0-0xCF", "Program change", "Channel maps, patch maps", "1 byte program selected"},
        {"0xD0-0xDF", "Channel aftertouch", "Channel maps" + mark, "1 byte channel pressure (after-touch)"},
        {"0xE0-0xEF", "Pitch-bend change", "Channel maps",
         "2 bytes gives a 14 bit value, least significant 7 bits first"},
        {"0xF0-0xFF", "System", "Not mapped", ""},
    };
    // The whole row is looked up as one text, with tabs between the cells.
    auto block = withText(header.join(u'\t'));
    ASSERT_TRUE(block.isValid());
    EXPECT_TRUE(isBold(block));
    for (const auto& row : rows) {
        // Moves on exactly one paragraph for each row, so the rows must follow the header without
        // a gap; an extra empty paragraph would fail the row after it and shift the rest.
        block = block.next();
        ASSERT_TRUE(block.isValid());
        EXPECT_EQ(joined(cells(block)), joined(row));
        EXPECT_FALSE(startsBold(block)) << row.front().toStdString();
    }
}

TEST_F(HelpDocument, ControlChangeListHasTheTwentyFiveControllers)
{
    // The texts are compared exactly as the document spells them, so a spelling changed there has
    // to change here too.
    const std::vector<QStringList> lines = {
        {"000 bank switch", "001 modulation", "002 breath", "004 foot"},
        {"005 portamento time", "007 main volume", "008 balance", "010 pan"},
        {"011 expresions", "064 pedal sustain", "065 portamento", "066 pedal sostenuto"},
        {"067 pedal soft", "069 hold 2", "091 external effects depth"},
        {"092 tremelo depth", "093 chorus depth", "094 Celeste detune depth"},
        {"095 phaser depth", "121 reset all controllers", "122 local control (0-off, 127-on)"},
        {"123 all notes off", "124 omni mode off", "125 omni mode on"},
        {"126 mono mode on"},
    };
    constexpr int linesWithWideGap = 3;  // two tabs in front of their fourth entry

    // Starts with the letter O, not with a zero, as the document has it.
    auto block = withText("OxB0 - control change commands");
    ASSERT_TRUE(block.isValid());
    EXPECT_TRUE(isBold(block));
    int entries = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        block = block.next();
        ASSERT_TRUE(block.isValid());
        QStringList expected = lines[i];
        // Two tabs in a row leave an empty cell between them, so the first line is expected as
        // 000, 001, 002, an empty cell and 004. The first three lines have four entries each, so
        // position 3 exists in all of them.
        if (i < linesWithWideGap)
            expected.insert(3, "");
        EXPECT_EQ(joined(cells(block)), joined(expected)) << "line " << i + 1;
        EXPECT_FALSE(startsBold(block));
        // Counts the entries as listed, not the expected cells, so the empty cells stay out of the
        // total: 4 + 4 + 4 + 3 + 3 + 3 + 3 + 1 = 25.
        entries += lines[i].size();
    }
    EXPECT_EQ(entries, 25);
    // An empty paragraph must close the list, so a line added to the document without a
    // counterpart here is noticed.
    EXPECT_TRUE(block.next().text().isEmpty());
}

// Holds 104 programs, 0 to 95 and 120 to 127. The table test looks names up with at(), so a row
// with a number from the gap would throw instead of comparing an empty name.
const std::map<int, QString> generalMidiNames = {
    {0, "Acoustic grand piano"},
    {1, "Bright acoustic piano"},
    {2, "Electric grand piano"},
    {3, "Honky-tonk piano"},
    {4, "Rhodes piano"},
    {5, "Chorused piano"},
    {6, "Harpsichord"},
    {7, "Clavi"},
    {8, "Celesta"},
    {9, "Glockenspiel"},
    {10, "Music box"},
    {11, "Vibraphone"},
    {12, "Marimba"},
    {13, "Xylophone"},
    {14, "Tubular bells"},
    {15, "Dulcimer"},
    {16, "Hammond organ"},
    {17, "Percussive organ"},
    {18, "Rock organ"},
    {19, "Church organ"},
    {20, "Reed organ"},
    {21, "Accordion"},
    {22, "Harmonica"},
    {23, "Tango accordion"},
    {24, "Acoustic guitar (nylon)"},
    {25, "Acoustic guitar (steel)"},
    {26, "Electric guitar (jazz)"},
    {27, "Electric guitar (clean)"},
    {28, "Electric guitar (muted)"},
    {29, "Overdriven guitar"},
    {30, "Distortion guitar"},
    {31, "Guitar harmonics"},
    {32, "Acoustic bass"},
    {33, "Electric bass (finger)"},
    {34, "Electric bass (pick)"},
    {35, "Fretless bass"},
    {36, "Slap bass 1"},
    {37, "Slap bass 2"},
    {38, "Synth bass 1"},
    {39, "Synth bass 2"},
    {40, "Violin"},
    {41, "Viola"},
    {42, "Cello"},
    {43, "Contrabass"},
    {44, "Tremolo strings"},
    {45, "Pizzicato strings"},
    {46, "Orchestral harp"},
    {47, "Timpani"},
    {48, "String ensemble 1"},
    {49, "String ensemble 2"},
    {50, "SynthStrings 1"},
    {51, "SynthStrings 2"},
    {52, "Choir aahs"},
    {53, "Voice oohs"},
    {54, "Synth voice"},
    {55, "Orchestra hit"},
    {56, "Trumpet"},
    {57, "Trombone"},
    {58, "Tuba"},
    {59, "Muted trumpet"},
    {60, "French horn"},
    {61, "Brass section"},
    {62, "SynthBrass 1"},
    {63, "SynthBrass 2"},
    {64, "Soprano sax"},
    {65, "Alto sax"},
    {66, "Tenor sax"},
    {67, "Baritone sax"},
    {68, "Oboe"},
    {69, "English horn"},
    {70, "Bassoon"},
    {71, "Clarinet"},
    {72, "Piccolo"},
    {73, "Flute"},
    {74, "Recorder"},
    {75, "Pan flute"},
    {76, "Blown bottle"},
    {77, "Shakuhachi"},
    {78, "Whistle"},
    {79, "Ocarina"},
    {80, "Lead 1 (square)"},
    {81, "Lead 2 (sawtooth)"},
    {82, "Lead 3 (calliope)"},
    {83, "Lead 4 (chiff)"},
    {84, "Lead 5 (charang)"},
    {85, "Lead 6 (voice)"},
    {86, "Lead 7 (fifths)"},
    {87, "Lead 8 (bass + lead)"},
    {88, "Pad 1 (new age)"},
    {89, "Pad 2 (warm)"},
    {90, "Pad 3 (polysynth)"},
    {91, "Pad 4 (choir)"},
    {92, "Pad 5 (bowed)"},
    {93, "Pad 6 (metallic)"},
    {94, "Pad 7 (halo)"},
    {95, "Pad 8 (sweep)"},
    {120, "Guitar fret noise"},
    {121, "Breath noise"},
    {122, "Seashore"},
    {123, "Bird tweet"},
    {124, "Telephone ring"},
    {125, "Helicopter"},
    {126, "Applause"},
    {127, "Gunshot"},
};

// Programs whose cell is followed by a hidden mark.
const std::set<int> markedPrograms = {2, 16, 41, 55, 56, 63, 65, 84};

// A heading row and the program numbers beneath it, from which the test builds the expected cells.
// A row may be shorter than the heading, as the last row of the sound effects is.
struct ProgramGroup {
    QStringList header;
    std::vector<std::vector<int>> rows;
};

// Three families of eight programs side by side: row k holds first + k, first + 8 + k, ...
ProgramGroup threeFamilies(QStringList header, int first)
{
    // With first = 24, row 0 holds 24, 32 and 40, and row 7 holds 31, 39 and 47. One call thus
    // covers 24 programs, and the next group has to start at 48.
    ProgramGroup group{std::move(header), {}};
    for (int k = 0; k < 8; ++k)
        group.rows.push_back({first + k, first + 8 + k, first + 16 + k});
    return group;
}

TEST_F(HelpDocument, GeneralMidiTableListsEveryProgramInItsRowAndJumpsFrom95To120)
{
    // The four groups of families start 24 apart and end at 72 + 16 + 7 = 95; the sound effects,
    // which do not fit that pattern, are written out from 120.
    const std::vector<ProgramGroup> groups = {
        threeFamilies({"Piano", "Chromatic Percussion", "Organ"}, 0),
        threeFamilies({"Guitar", "Bass", "Strings"}, 24),
        threeFamilies({"Ensemble", "Brass", "Reed"}, 48),
        threeFamilies({"Pipe", "Synth Lead", "Synth Pad"}, 72),
        {{"Sound Effects", "", ""}, {{120, 121, 122}, {123, 124, 125}, {126, 127}}},
    };
    // Only the first heading is searched for; everything after it is reached by stepping, so the
    // order and spacing of the groups are checked along the way.
    auto block = withText(groups.front().header.join(u'\t'));
    ASSERT_TRUE(block.isValid());
    std::set<int> listed;
    for (const auto& group : groups) {
        EXPECT_EQ(joined(cells(block)), joined(group.header));
        EXPECT_TRUE(isBold(block));
        for (const auto& row : group.rows) {
            block = block.next();
            QStringList expected;
            for (int program : row) {
                // Builds the cell as number, space, name and, for the eight marked programs, the
                // mark, for example "16 Hammond organ" with the mark behind it. Those eight are
                // also listed by text in the test of the hidden marks, so the two lists must
                // change together.
                expected << QString::number(program) + ' ' + generalMidiNames.at(program) +
                                (markedPrograms.contains(program) ? mark : QString());
                listed.insert(program);
            }
            EXPECT_EQ(joined(cells(block)), joined(expected));
            EXPECT_FALSE(startsBold(block));
        }
        // Two steps: the first lands on the empty paragraph, the second on the next group's
        // heading. After the last group the second step lands on another empty paragraph, which is
        // checked below the loop.
        block = block.next();
        EXPECT_TRUE(block.text().isEmpty()) << "an empty paragraph after each group";
        block = block.next();
    }
    EXPECT_TRUE(block.text().isEmpty()) << "two empty paragraphs after the last group";
    // A set counts a program listed twice only once, so a repeat cannot make up for one left out.
    // As at() has found each number among the names, equal sizes mean that every name has its
    // place in the table.
    EXPECT_EQ(listed.size(), generalMidiNames.size());
}

}  // namespace
