// The rich edit view's lines: loaded from a memory stream as RTF or plain text, or placed from
// the stored lines of its design.

#include "richedittesting.h"
#include "tmemorystream.h"
#include "trichedit.h"

#include <QTemporaryFile>
#include <QTest>

#include <string>

// Puts content into a TRichEdit by setPlainText, by Lines.LoadFromStream or by SetLinesSource, and
// compares what Text() then gives; the first slot checks the memory stream on its own. For a load,
// the plain text flag and the stream's position are set beforehand, as both decide what is read.
// Stored lines need no load: they wait in the view until it is shown, unless other content
// replaces them first. Each slot builds its own views and streams, so the slots do not depend on
// their order.
class RichEditLoadTest : public QObject {
    Q_OBJECT

private slots:
    void streamGrowsInWholeBlocksAndReadsFromItsPosition();
    void textHasCrLfLineBreaks();
    void plainTextFlagChangesOnlyTheNextLoad();
    void loadReadsFromThePositionToTheEndWithoutTheZero_data();
    void loadReadsFromThePositionToTheEndWithoutTheZero();
    void loadThatFailsTwiceRaisesAndKeepsTheContent();
    void storedLinesArePlacedAsPlainText_data();
    void storedLinesArePlacedAsPlainText();
    void loadBeforeShowReplacesTheStoredLines();
};

void RichEditLoadTest::streamGrowsInWholeBlocksAndReadsFromItsPosition()
{
    TMemoryStream stream;
    QCOMPARE(stream.Size(), 0u);
    QCOMPARE(stream.Capacity(), 0u);
    // One byte more than a block: the capacity must round up to two whole blocks, while the size
    // stays the exact byte count.
    const std::string bytes(TMemoryStream::GrowthStep + 1, 'x');
    QCOMPARE(stream.Write(bytes.data(), bytes.size()), bytes.size());
    QCOMPARE(stream.Size(), bytes.size());
    QCOMPARE(stream.Capacity(), 2 * TMemoryStream::GrowthStep);
    QCOMPARE(stream.Position(), bytes.size());

    char tail[4] = {};
    stream.SetPosition(bytes.size() - 2);
    // Four bytes are asked for with two left, so the read is cut short to 2; the next one, at the
    // end, gives 0 instead of failing.
    QCOMPARE(stream.Read(tail, sizeof tail), 2u);
    QCOMPARE(stream.Read(tail, sizeof tail), 0u);
}

void RichEditLoadTest::textHasCrLfLineBreaks()
{
    TRichEdit view;
    view.setPlainText("one\ntwo\n");
    QCOMPARE(view.Text(), "one\r\ntwo\r\n");
}

void RichEditLoadTest::plainTextFlagChangesOnlyTheNextLoad()
{
    TRichEdit view;
    view.setPlainText("{\\rtf1 shown as it stands}");
    view.SetPlainText(false);
    QCOMPARE(view.Text(), "{\\rtf1 shown as it stands}");

    TMemoryStream stream = streamOf("{\\rtf1 {\\b bold}}", 0);
    view.Lines.LoadFromStream(stream);
    QCOMPARE(view.Text(), "bold");

    view.SetPlainText(true);
    // Loading starts at the stream's position, so it goes back to 0 for the same bytes to be
    // loaded again, this time with their RTF codes shown.
    stream.SetPosition(0);
    view.Lines.LoadFromStream(stream);
    QCOMPARE(view.Text(), "{\\rtf1 {\\b bold}}");
}

void RichEditLoadTest::loadReadsFromThePositionToTheEndWithoutTheZero_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("text");
    QTest::newRow("rtf after the position") << QByteArray("xx{\\rtf1 abc}") << 2 << "abc";
    // The length is given so that the zero is kept: 11 characters of RTF and the zero make 12.
    QTest::newRow("zero at the end") << QByteArray("{\\rtf1 abc}\0", 12) << 0 << "abc";
    // With the flag off these bytes are tried as RTF first; the plain text attempt must start at 2
    // again, not at 0 or where the first one stopped.
    QTest::newRow("not rtf: plain from the same position")
        << QByteArray("xxhello\r\nworld\0", 15) << 2 << "hello\r\nworld";
    QTest::newRow("empty") << QByteArray() << 0 << "";
}

void RichEditLoadTest::loadReadsFromThePositionToTheEndWithoutTheZero()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, position);
    QFETCH(QString, text);
    TRichEdit view;
    view.SetPlainText(false);
    TMemoryStream stream = streamOf(bytes.toStdString(), position);
    view.Lines.LoadFromStream(stream);
    QCOMPARE(view.Text(), text);
}

void RichEditLoadTest::loadThatFailsTwiceRaisesAndKeepsTheContent()
{
    TRichEdit view;
    view.setPlainText("before");
    view.SetPlainText(false);
    // Neither attempt can take these bytes: they are not RTF, and the control character makes the
    // plain text load fail too.
    TMemoryStream stream = streamOf(std::string("not\x01text"), 0);
    try {
        view.Lines.LoadFromStream(stream);
        QFAIL("loaded");
    } catch (const EStreamError& error) {
        QCOMPARE(QString(error.what()), "Failed to Load Stream");
    }
    QCOMPARE(view.Text(), "before");
}

void RichEditLoadTest::storedLinesArePlacedAsPlainText_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("text");
    QTest::newRow("line feeds") << QByteArray(" {\\rtf1 first}\nsecond\n") << " {\\rtf1 first}\r\nsecond\r\n";
    QTest::newRow("cr lf") << QByteArray("one\r\ntwo") << "one\r\ntwo";
    QTest::newRow("lone cr") << QByteArray("one\rtwo") << "one\r\ntwo";
    // The literal is split because a hex escape takes in every hex digit after it, and b is one.
    QTest::newRow("no-break space and tab") << QByteArray("a\xA0"
                                                          "b\tc")
                                            << "a b\tc";
}

// A view not shown yet keeps its stored lines as text: its text is what the document shows
// once the view is shown, but no document is built from them before then.
void RichEditLoadTest::storedLinesArePlacedAsPlainText()
{
    QFETCH(QByteArray, stored);
    QFETCH(QString, text);
    QTemporaryFile lines;
    QVERIFY(lines.open());
    lines.write(stored);
    lines.close();
    TRichEdit view;
    view.SetLinesSource(lines.fileName());
    QCOMPARE(view.LinesSource(), lines.fileName());
    QCOMPARE(view.Text(), text);
    // Checked after Text() has been called, so it also proves that asking for the text builds no
    // document.
    QVERIFY(view.document()->isEmpty());

    view.show();
    QVERIFY(!view.document()->isEmpty());
    QCOMPARE(view.Text(), text);
    QCOMPARE(view.toPlainText().replace('\n', "\r\n"), text);
}

void RichEditLoadTest::loadBeforeShowReplacesTheStoredLines()
{
    QTemporaryFile lines;
    QVERIFY(lines.open());
    lines.write("stored\n");
    lines.close();
    TRichEdit loaded;
    loaded.SetLinesSource(lines.fileName());
    loaded.SetPlainText(false);
    // RTF without any text: the view must tell "loaded, but empty" from "nothing loaded yet", or
    // show() would bring the stored line back.
    TMemoryStream empty = streamOf("{\\rtf1 }", 0);
    loaded.Lines.LoadFromStream(empty);
    QCOMPARE(loaded.Text(), "");
    loaded.show();
    QCOMPARE(loaded.Text(), "");

    TRichEdit replaced;
    replaced.SetLinesSource(lines.fileName());
    replaced.setPlainText("set directly");
    replaced.show();
    QCOMPARE(replaced.Text(), "set directly");
}

QTEST_MAIN(RichEditLoadTest)
#include "richedit_load_test.moc"
