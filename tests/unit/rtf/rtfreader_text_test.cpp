// The RTF reader's text: characters, code pages, Unicode and its fallbacks, what is skipped,
// and malformed input read without harm or refused.

#include "rtfdocuments.h"

#include <QTest>
#include <QTextBlock>

// Drives the RTF reader through tables of byte strings and compares the plain text of the
// resulting document. Qt Test runs each private slot as a test; a slot whose name ends in _data
// fills the table for its namesake, which then runs once per row. Rows that must parse go through
// text(), rows that must be refused go through rejectsTextThatIsNotRtf(), and the last test checks
// what reading does to a document already in use.
class RtfReaderTextTest : public QObject {
    Q_OBJECT

private slots:
    void text_data();
    void text();
    void rejectsTextThatIsNotRtf_data();
    void rejectsTextThatIsNotRtf();
    void readingReplacesTheContent();
};

void RtfReaderTextTest::text_data()
{
    // The column names and types must match the QFETCH calls in text(), which look the values up
    // by name.
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<QString>("text");  // raw text: paragraphs separated by U+2029

    QTest::newRow("plain") << QByteArray("{\\rtf1 Hello, world}") << "Hello, world";
    QTest::newRow("source line breaks are not content") << QByteArray("{\\rtf1 a\r\nb\nc\rd}") << "abcd";
    QTest::newRow("par, line, tab")
        << QByteArray("{\\rtf1 a\\tab b\\line c\\par d}")
        << QString("a\tb%1c%2d").arg(QChar(QChar::LineSeparator), QChar(QChar::ParagraphSeparator));
    QTest::newRow("backslash line break is a paragraph") << QByteArray("{\\rtf1 a\\\r\nb}") << QString("a\u2029b");
    QTest::newRow("unknown words ignored")
        << QByteArray("{\\rtf1 a\\foo123 b\\bar c\\lang1051\\nowidctlpar d}") << "abcd";
    QTest::newRow("control symbols") << QByteArray("{\\rtf1 \\{\\}\\\\\\~\\-\\_}") << QString("{}\\\u00A0\u00AD\u2011");
    // The nested group and the \par belong to the skipped destination too, so only its own closing
    // brace brings the text back.
    QTest::newRow("unknown ignorable destination skipped")
        << QByteArray("{\\rtf1 a{\\*\\unknown b{\\b c}\\par d}e}") << "ae";
    QTest::newRow("paragraph symbol inside a skipped group") << QByteArray("{\\rtf1 a{\\*\\unknown b\\\nc}d}") << "ad";
    QTest::newRow("info and stylesheet skipped")
        << QByteArray("{\\rtf1{\\info{\\title T}{\\author A}}{\\stylesheet{\\s0 Normal;}}x}") << "x";
    QTest::newRow("tables are not text") << withTables("x") << "x";
    // After the one delimiting space, \bin4 takes the four bytes {}{} as raw data. Counted as
    // braces they would not close the picture, but the next } does.
    QTest::newRow("binary data skipped") << QByteArray("{\\rtf1 a{\\pict\\bin4 {}{}}b}") << "ab";
    QTest::newRow("code page 1250") << QByteArray("{\\rtf1\\ansi\\ansicpg1250 \\'e8\\'9a\\'8c}")
                                    << QString("\u010D\u0161\u015A");
    QTest::newRow("code page 1252") << QByteArray("{\\rtf1\\ansi\\ansicpg1252 \\'e8\\'9a\\'8c\\'80}")
                                    << QString("\u00E8\u0161\u0152\u20AC");
    QTest::newRow("ansi without code page is 1252") << QByteArray("{\\rtf1\\ansi \\'e8}") << QString("\u00E8");
    // The C++ escape \xe8 ends before x, which is no hex digit, so the source holds the raw byte
    // E8 and then a letter x.
    QTest::newRow("8-bit bytes in the code page") << QByteArray("{\\rtf1\\ansicpg1250 \xe8x}") << QString("\u010Dx");
    QTest::newRow("unicode with fallback") << QByteArray("{\\rtf1\\uc1 \\u269?\\u-3972?x}") << QString("\u010D\uF07Cx");
    QTest::newRow("fallback of hex bytes") << QByteArray("{\\rtf1\\uc2 \\u269\\'e8\\'9ax}") << QString("\u010Dx");
    QTest::newRow("fallback count scoped per group")
        << QByteArray("{\\rtf1\\uc1 {\\uc2\\u233 ab}\\u233 cd}") << QString("\u00E9\u00E9d");
    QTest::newRow("fallback stops at a group") << QByteArray("{\\rtf1\\uc3 \\u233 a{b}c}") << QString("\u00E9bc");
    // -10179 and -8704 are the halves D83D and DE00. The fallback between them is dropped first,
    // so they still join into one character.
    QTest::newRow("surrogate pair") << QByteArray("{\\rtf1\\uc1 \\u-10179?\\u-8704?}") << QString("\U0001F600");
    QTest::newRow("lone surrogate") << QByteArray("{\\rtf1\\uc1 \\u-10179?x\\u-8704?}") << QString("\uFFFDx\uFFFD");
    QTest::newRow("structure characters dropped")
        << QByteArray("{\\rtf1\\uc0 a\\u13\\u10\\u8233\\u-560\\u0 b\x01}") << "ab";
    // The length is given because a QByteArray made from a C string alone would end at the zero
    // byte.
    QTest::newRow("zero byte dropped") << QByteArray("{\\rtf1 a\0b}", 11) << "ab";
    QTest::newRow("text after the document ignored") << QByteArray("{\\rtf1 a}b") << "a";
    // Malformed input is read as far as it makes sense.
    QTest::newRow("unclosed groups") << QByteArray("{\\rtf1 a{b{\\b c") << "abc";
    QTest::newRow("truncated word") << QByteArray("{\\rtf1 a\\") << "a";
    QTest::newRow("truncated hex") << QByteArray("{\\rtf1 a\\'4") << "a";
    QTest::newRow("bad hex") << QByteArray("{\\rtf1 a\\'zzb}") << "azzb";
    QTest::newRow("huge parameters") << QByteArray("{\\rtf1 {\\uc99999999999999\\u99999999999 abc}d}") << "d";
    QTest::newRow("huge binary length") << QByteArray("{\\rtf1 a\\bin99999999999 xyz}") << "a";
    QTest::newRow("negative binary length") << QByteArray("{\\rtf1 a\\bin-5 b}") << "ab";
    // A reader that called itself for each group would need 100,000 nested calls here.
    QTest::newRow("deep nesting") << "{\\rtf1 " + QByteArray(100000, '{') + "\\b x" + QByteArray(100000, '}') + "y}"
                                  << "xy";
    QTest::newRow("deep nesting unclosed") << "{\\rtf1 " + QByteArray(100000, '{') + "x"
                                           << "x";
}

void RtfReaderTextTest::text()
{
    QFETCH(QByteArray, source);
    QFETCH(QString, text);
    QTextDocument document;
    read(source, document);
    QCOMPARE(document.toRawText(), text);
    // An empty QTextDocument already counts one character, its final paragraph separator, hence
    // the + 1. Beyond that no source byte may yield more than one character.
    QVERIFY(document.characterCount() <= source.size() + 1);
}

void RtfReaderTextTest::rejectsTextThatIsNotRtf_data()
{
    QTest::addColumn<QByteArray>("source");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("leading blank") << QByteArray(" {\\rtf1 x}");
    QTest::newRow("plain text") << QByteArray("Hello");
    QTest::newRow("truncated header") << QByteArray("{\\rt");
    QTest::newRow("upper case") << QByteArray("{\\RTF1 x}");
    QTest::newRow("first character dropped") << QByteArray("\\rtf1 x}");
}

void RtfReaderTextTest::rejectsTextThatIsNotRtf()
{
    QFETCH(QByteArray, source);
    QTextDocument document("kept");
    // The signature must stand at the first byte, complete and in lower case. A refusal has to
    // come before the document is touched, so its old text survives.
    QVERIFY_THROWS_EXCEPTION(rtf::ReadError, read(source, document));
    QCOMPARE(document.toRawText(), "kept");
}

void RtfReaderTextTest::readingReplacesTheContent()
{
    QTextDocument document("old text");
    document.setUndoRedoEnabled(true);
    read("{\\rtf1\\qr new\\par text}", document);
    QCOMPARE(document.toRawText(), QString("new\u2029text"));
    QCOMPARE(document.firstBlock().blockFormat().alignment(), Qt::AlignRight);
    QVERIFY(document.isUndoRedoEnabled());
    // Undo is still switched on after reading, but the load itself must leave no step that would
    // bring the old text back.
    QVERIFY(!document.isUndoAvailable());
}

QTEST_MAIN(RtfReaderTextTest)
#include "rtfreader_text_test.moc"
