// The RTF reader's formats: character and paragraph formats of small documents, and tab stops
// laid out where they are set.

#include "rtfdocuments.h"

#include <QAbstractTextDocumentLayout>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

namespace {

QTextCharFormat formatOf(const QTextDocument& document, const QString& probe)
{
    const QString text = document.toRawText();
    const qsizetype at = text.indexOf(probe);
    if (at < 0) {
        qWarning("probe %s not in %s", qPrintable(probe), qPrintable(text));
        return {};
    }
    QTextCursor cursor(const_cast<QTextDocument*>(&document));
    cursor.setPosition(static_cast<int>(at) + 1);
    return cursor.charFormat();
}

QList<qreal> tabPositions(const QTextBlockFormat& format)
{
    QList<qreal> positions;
    for (const QTextOption::Tab& tab : format.tabPositions())
        positions.append(tab.position);
    return positions;
}

}  // namespace

class RtfReaderFormatTest : public QObject {
    Q_OBJECT

private slots:
    void characterFormat_data();
    void characterFormat();
    void fontTableEntries();
    void paragraphFormat_data();
    void paragraphFormat();
    void emptyParagraphTakesTheMarksSize();
    void defaultTabStop_data();
    void defaultTabStop();
    void tabStopsLayOutAtTheirTwips();
};

void RtfReaderFormatTest::characterFormat_data()
{
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<QString>("probe");  // the first character of this text is checked
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<QColor>("colour");  // invalid: automatic, no foreground
    QTest::addColumn<QString>("family");
    QTest::addColumn<qreal>("points");

    const QColor automatic;
    const QColor maroon(128, 0, 0);
    const QColor navy(0, 0, 128);
    QTest::newRow("defaults") << withTables("x") << "x" << false << false << automatic << "Arial" << 12.0;
    QTest::newRow("bold on") << withTables("a\\b x\\b0 y") << "x" << true << false << automatic << "Arial" << 12.0;
    QTest::newRow("bold off") << withTables("a\\b x\\b0 y") << "y" << false << false << automatic << "Arial" << 12.0;
    QTest::newRow("italic") << withTables("\\i x\\i0 y") << "x" << false << true << automatic << "Arial" << 12.0;
    QTest::newRow("group sets") << withTables("{\\b\\i\\cf1\\f1\\fs20 x}y") << "x" << true << true << maroon
                                << "Courier New" << 10.0;
    QTest::newRow("group restores") << withTables("{\\b\\i\\cf1\\f1\\fs20 x}y") << "y" << false << false << automatic
                                    << "Arial" << 12.0;
    QTest::newRow("plain resets") << withTables("\\b\\i\\cf2\\f1\\fs40 a\\plain x") << "x" << false << false
                                  << automatic << "Arial" << 12.0;
    QTest::newRow("colour 2") << withTables("\\cf2 x") << "x" << false << false << navy << "Arial" << 12.0;
    QTest::newRow("colour 0 automatic") << withTables("\\cf1 a\\cf0 x") << "x" << false << false << automatic << "Arial"
                                        << 12.0;
    QTest::newRow("colour beyond the table")
        << withTables("\\cf9 x") << "x" << false << false << automatic << "Arial" << 12.0;
    QTest::newRow("half points") << withTables("\\fs19 x") << "x" << false << false << automatic << "Arial" << 9.5;
    QTest::newRow("size without number") << withTables("\\fs40\\fs x") << "x" << false << false << automatic << "Arial"
                                         << 12.0;
    QTest::newRow("huge size clamped") << withTables("\\fs99999999999 x") << "x" << false << false << automatic
                                       << "Arial" << 1638.0;
    QTest::newRow("unknown font is the default")
        << withTables("\\f7 x") << "x" << false << false << automatic << "Arial" << 12.0;
    QTest::newRow("default font 1") << QByteArray("{\\rtf1\\deff1" + kTables + " x}") << "x" << false << false
                                    << automatic << "Courier New" << 12.0;
    QTest::newRow("entries without groups")
        << QByteArray("{\\rtf1{\\fonttbl\\f0\\fswiss Arial;\\f1\\fmodern Courier New;}\\f1 x}") << "x" << false << false
        << automatic << "Courier New" << 12.0;
    QTest::newRow("font name in the code page")
        << QByteArray("{\\rtf1\\ansicpg1250{\\fonttbl{\\f0\\fnil{\\*\\panose 0}Caf\\'e8;}} x}") << "x" << false << false
        << automatic << QString("Caf\u010D") << 12.0;
    QTest::newRow("no font table") << QByteArray("{\\rtf1 x}") << "x" << false << false << automatic << "" << 12.0;
    QTest::newRow("language changes nothing")
        << withTables("\\b\\lang1051 x") << "x" << true << false << automatic << "Arial" << 12.0;
    QTest::newRow("skipped group changes nothing")
        << withTables("{\\*\\foo\\b\\cf1}x") << "x" << false << false << automatic << "Arial" << 12.0;
}

void RtfReaderFormatTest::characterFormat()
{
    QFETCH(QByteArray, source);
    QFETCH(QString, probe);
    QTextDocument document;
    read(source, document);
    const QTextCharFormat format = formatOf(document, probe);
    QTEST(format.fontWeight() == QFont::Bold, "bold");
    QTEST(format.fontItalic(), "italic");
    QTEST(format.hasProperty(QTextFormat::ForegroundBrush) ? format.foreground().color() : QColor(), "colour");
    QTEST(format.fontFamilies().toStringList().value(0), "family");
    QTEST(format.fontPointSize(), "points");
}

void RtfReaderFormatTest::fontTableEntries()
{
    QTextDocument document;
    read(withTables("a{\\f1 b}"), document);
    const QTextCharFormat arial = formatOf(document, "a");
    QCOMPARE(arial.fontStyleHint(), QFont::SansSerif);
    QVERIFY(!arial.fontFixedPitch());
    const QTextCharFormat courier = formatOf(document, "b");
    QCOMPARE(courier.fontStyleHint(), QFont::Monospace);
    QVERIFY(courier.fontFixedPitch());
    QVERIFY(QFontInfo(courier.font()).fixedPitch());
}

void RtfReaderFormatTest::paragraphFormat_data()
{
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<int>("block");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<QList<qreal>>("tabs");  // layout pixels: twips / 15

    const int left = Qt::AlignLeft;
    QTest::newRow("default") << QByteArray("{\\rtf1 a}") << 0 << left << QList<qreal>{};
    QTest::newRow("centred") << QByteArray("{\\rtf1\\qc a}") << 0 << int(Qt::AlignHCenter) << QList<qreal>{};
    QTest::newRow("right") << QByteArray("{\\rtf1\\qr a\\par}") << 0 << int(Qt::AlignRight) << QList<qreal>{};
    QTest::newRow("justified") << QByteArray("{\\rtf1\\qj a}") << 0 << int(Qt::AlignJustify) << QList<qreal>{};
    QTest::newRow("setting at the mark counts")
        << QByteArray("{\\rtf1\\qc a\\line b\\pard\\qr\\par c}") << 0 << int(Qt::AlignRight) << QList<qreal>{};
    QTest::newRow("settings carry over") << QByteArray("{\\rtf1\\qc\\tx284 a\\par b}") << 1 << int(Qt::AlignHCenter)
                                         << QList<qreal>{284 / 15.0};
    QTest::newRow("pard resets") << QByteArray("{\\rtf1\\qc\\tx284 a\\par\\pard b}") << 1 << left << QList<qreal>{};
    QTest::newRow("left") << QByteArray("{\\rtf1\\qc a\\par\\ql b}") << 1 << left << QList<qreal>{};
    QTest::newRow("tab stops in twips") << QByteArray(
                                               "{\\rtf1\\pard\\nowidctlpar\\tx284\\tx1562\\tx3834\\tx6248 a\\tab b}")
                                        << 0 << left << QList<qreal>{284 / 15.0, 1562 / 15.0, 3834 / 15.0, 6248 / 15.0};
    QTest::newRow("tab stops sorted once")
        << QByteArray("{\\rtf1\\tx2840\\tx284\\tx2840 a}") << 0 << left << QList<qreal>{284 / 15.0, 2840 / 15.0};
    QTest::newRow("huge and negative tab stops clamped")
        << QByteArray("{\\rtf1\\tx-5\\tx99999999999 a}") << 0 << left << QList<qreal>{0.0, 31680 / 15.0};
    QList<qreal> sixtyFour;
    QByteArray manyStops;
    for (int i = 1; i <= 70; ++i) {
        manyStops += "\\tx" + QByteArray::number(i * 100);
        if (i <= 64)
            sixtyFour.append(i * 100 / 15.0);
    }
    QTest::newRow("at most 64 tab stops") << "{\\rtf1" + manyStops + " a}" << 0 << left << sixtyFour;
    QTest::newRow("group restores paragraph") << QByteArray("{\\rtf1 {\\qr a}\\par}") << 0 << left << QList<qreal>{};
}

void RtfReaderFormatTest::paragraphFormat()
{
    QFETCH(QByteArray, source);
    QFETCH(int, block);
    QTextDocument document;
    read(source, document);
    const QTextBlockFormat format = document.findBlockByNumber(block).blockFormat();
    QTEST(int(format.alignment()), "alignment");
    QTEST(tabPositions(format), "tabs");
}

// An empty paragraph is as high as the size in force at its mark.
void RtfReaderFormatTest::emptyParagraphTakesTheMarksSize()
{
    QTextDocument document;
    read("{\\rtf1\\fs16 a\\par\\par\\fs40\\par\\fs16 b}", document);
    QCOMPARE(document.blockCount(), 4);
    const QAbstractTextDocumentLayout* layout = document.documentLayout();
    const qreal small = layout->blockBoundingRect(document.findBlockByNumber(1)).height();
    const qreal large = layout->blockBoundingRect(document.findBlockByNumber(2)).height();
    QCOMPARE(small, layout->blockBoundingRect(document.findBlockByNumber(0)).height());
    QVERIFY2(large > 2 * small, qPrintable(QString("%1 vs %2").arg(large).arg(small)));
}

void RtfReaderFormatTest::defaultTabStop_data()
{
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<qreal>("distance");
    QTest::newRow("default half inch") << QByteArray("{\\rtf1 x}") << 720 / 15.0;
    QTest::newRow("one inch") << QByteArray("{\\rtf1\\deftab1440 x}") << 96.0;
    QTest::newRow("zero ignored") << QByteArray("{\\rtf1\\deftab0 x}") << 720 / 15.0;
    QTest::newRow("huge clamped") << QByteArray("{\\rtf1\\deftab99999999999 x}") << 31680 / 15.0;
}

void RtfReaderFormatTest::defaultTabStop()
{
    QFETCH(QByteArray, source);
    QTextDocument document;
    read(source, document);
    QTEST(document.defaultTextOption().tabStopDistance(), "distance");
}

// Tab positions are in the unit QTextDocument lays tabs out in: text after the second
// tab of a paragraph with stops at 284 and 2840 twips starts 2840 twips (189 pixels at
// 96 per inch) from the paragraph's left edge.
void RtfReaderFormatTest::tabStopsLayOutAtTheirTwips()
{
    QTextDocument document;
    read("{\\rtf1\\tx284\\tx2840 a\\tab b\\tab c\\par\\pard x\\tab y}", document);
    document.setTextWidth(1000);
    document.documentLayout()->documentSize();  // lays the document out

    const QTextLine first = document.firstBlock().layout()->lineAt(0);
    QCOMPARE(qRound(first.cursorToX(2)), qRound(284 / 15.0));
    QCOMPARE(qRound(first.cursorToX(4)), qRound(2840 / 15.0));
    const QTextLine second = document.lastBlock().layout()->lineAt(0);
    QCOMPARE(qRound(second.cursorToX(2)), qRound(720 / 15.0));
}

QTEST_MAIN(RtfReaderFormatTest)
#include "rtfreader_format_test.moc"
