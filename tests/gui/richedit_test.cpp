// The rich edit view and the memory stream it loads from.

#include "tmemorystream.h"
#include "trichedit.h"

#include <QApplication>
#include <QClipboard>
#include <QKeySequence>
#include <QScrollBar>
#include <QTemporaryFile>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

#include <string>

// Follows a TRichEdit from the bytes it loads to what it shows: a memory stream goes through
// Lines.LoadFromStream into the view's document, which is then checked as text, character formats,
// laid out lines or caret position. Much depends on the order of calls: the plain text flag counts
// when a load starts, and stored lines and layout wait for show(). Slots with a _data partner run
// once for each of its rows, fetching the columns by name. Views and streams are local to each
// slot, but the clipboard is shared by the whole program, so the key test sets it anew for each
// row.
class RichEditTest : public QObject {
    Q_OBJECT

private slots:
    void streamGrowsInWholeBlocksAndReadsFromItsPosition();
    void viewIsReadOnlyWhiteAndWantsTabs();
    void textHasCrLfLineBreaks();
    void plainTextFlagChangesOnlyTheNextLoad();
    void loadReadsFromThePositionToTheEndWithoutTheZero_data();
    void loadReadsFromThePositionToTheEndWithoutTheZero();
    void loadThatFailsTwiceRaisesAndKeepsTheContent();
    void wordWrapKeepsTheFormatting();
    void storedLinesArePlacedAsPlainText_data();
    void storedLinesArePlacedAsPlainText();
    void loadBeforeShowReplacesTheStoredLines();
    void hiddenViewLaysOutNothingUntilShownAtItsSize_data();
    void hiddenViewLaysOutNothingUntilShownAtItsSize();
    void keysMoveACaretThatSelectsAndCopies_data();
    void keysMoveACaretThatSelectsAndCopies();

private:
    // Writing leaves the position behind the last byte, so it has to be set even when loading is
    // to start at 0. A larger position makes a load skip the bytes before it.
    static TMemoryStream streamOf(const std::string& bytes, std::size_t position)
    {
        TMemoryStream stream;
        stream.Write(bytes.data(), bytes.size());
        stream.SetPosition(position);
        return stream;
    }
    // How many blocks of the view's document have been laid out.
    static int laidOutBlocks(const TRichEdit& view)
    {
        // A block that was never laid out has a layout with no lines, so it adds 0; a laid out one
        // adds 1 however many lines it wraps into. Looking at the layout does not itself lay the
        // block out.
        int count = 0;
        for (QTextBlock block = view.document()->begin(); block.isValid(); block = block.next())
            count += block.layout()->lineCount() > 0;
        return count;
    }
};

void RichEditTest::streamGrowsInWholeBlocksAndReadsFromItsPosition()
{
    TMemoryStream stream;
    QCOMPARE(stream.Size(), 0u);
    QCOMPARE(stream.Capacity(), 0u);
    const std::string bytes(TMemoryStream::GrowthStep + 1, 'x');
    QCOMPARE(stream.Write(bytes.data(), bytes.size()), bytes.size());
    QCOMPARE(stream.Size(), bytes.size());
    // GrowthStep + 1 bytes need a second block, so the capacity is exactly two steps and not the
    // size.
    QCOMPARE(stream.Capacity(), 2 * TMemoryStream::GrowthStep);
    QCOMPARE(stream.Position(), bytes.size());

    char tail[4] = {};
    stream.SetPosition(bytes.size() - 2);
    QCOMPARE(stream.Read(tail, sizeof tail), 2u);
    QCOMPARE(stream.Read(tail, sizeof tail), 0u);
}

void RichEditTest::viewIsReadOnlyWhiteAndWantsTabs()
{
    TRichEdit view;
    QVERIFY(view.isReadOnly());
    QVERIFY(!view.tabChangesFocus());
    QCOMPARE(view.palette().color(QPalette::Base), QColor(Qt::white));
    QCOMPARE(view.horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    QCOMPARE(view.verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    // Plain text is the default, which is why the tests that load RTF turn the flag off first.
    QVERIFY(view.PlainText());
    QVERIFY(!view.WordWrap());
}

void RichEditTest::textHasCrLfLineBreaks()
{
    TRichEdit view;
    view.setPlainText("one\ntwo\n");
    // The line feed at the end starts an empty last line, so it must come back as a CR LF too.
    QCOMPARE(view.Text(), "one\r\ntwo\r\n");
}

void RichEditTest::plainTextFlagChangesOnlyTheNextLoad()
{
    TRichEdit view;
    view.setPlainText("{\\rtf1 shown as it stands}");
    view.SetPlainText(false);
    // Turning the flag off must not parse what is already shown; that would leave only "shown as
    // it stands".
    QCOMPARE(view.Text(), "{\\rtf1 shown as it stands}");

    TMemoryStream stream = streamOf("{\\rtf1 {\\b bold}}", 0);
    view.Lines.LoadFromStream(stream);
    QCOMPARE(view.Text(), "bold");

    view.SetPlainText(true);
    stream.SetPosition(0);
    view.Lines.LoadFromStream(stream);
    QCOMPARE(view.Text(), "{\\rtf1 {\\b bold}}");
}

void RichEditTest::loadReadsFromThePositionToTheEndWithoutTheZero_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("text");
    QTest::newRow("rtf after the position") << QByteArray("xx{\\rtf1 abc}") << 2 << "abc";
    QTest::newRow("zero at the end") << QByteArray("{\\rtf1 abc}\0", 12) << 0 << "abc";
    // The two leading bytes are skipped by both attempts, as RTF and then as plain text, and the
    // zero is dropped: of 15 bytes, 12 remain as text.
    QTest::newRow("not rtf: plain from the same position") << QByteArray("xxhello\r\nworld\0", 15) << 2
                                                           << "hello\r\nworld";
    // No bytes at all are a load that succeeds with an empty text, even with the flag off.
    QTest::newRow("empty") << QByteArray() << 0 << "";
}

void RichEditTest::loadReadsFromThePositionToTheEndWithoutTheZero()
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

void RichEditTest::loadThatFailsTwiceRaisesAndKeepsTheContent()
{
    TRichEdit view;
    view.setPlainText("before");
    view.SetPlainText(false);
    TMemoryStream stream = streamOf(std::string("not\x01text"), 0);
    try {
        view.Lines.LoadFromStream(stream);
        // Reached only if the load raises nothing, which would mean that the control character was
        // accepted as plain text.
        QFAIL("loaded");
    } catch (const EStreamError& error) {
        QCOMPARE(QString(error.what()), "Failed to Load Stream");
    }
    // A load that emptied the view before knowing whether the bytes can be read would fail here.
    QCOMPARE(view.Text(), "before");
}

void RichEditTest::wordWrapKeepsTheFormatting()
{
    TRichEdit view;
    view.SetPlainText(false);
    TMemoryStream stream = streamOf("{\\rtf1 {\\b bold} plain}", 0);
    view.Lines.LoadFromStream(stream);
    // Wrapping is switched after the load, so a view that rebuilt its document from the bare text
    // to do it would lose the bold.
    view.SetWordWrap(true);
    QVERIFY(view.WordWrap());
    QTextCursor cursor(view.document());
    // A cursor's character format is that of the character before it: position 2 looks at the "o"
    // of "bold", position 7 at the "l" of "plain".
    cursor.setPosition(2);
    QCOMPARE(cursor.charFormat().fontWeight(), int(QFont::Bold));
    cursor.setPosition(7);
    QCOMPARE(cursor.charFormat().fontWeight(), int(QFont::Normal));
    QCOMPARE(view.Text(), "bold plain");
}

void RichEditTest::storedLinesArePlacedAsPlainText_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("text");
    // Text that looks like RTF stays as written, braces and leading space included; only the line
    // feeds become CR LF.
    QTest::newRow("line feeds") << QByteArray(" {\\rtf1 first}\nsecond\n") << " {\\rtf1 first}\r\nsecond\r\n";
    QTest::newRow("cr lf") << QByteArray("one\r\ntwo") << "one\r\ntwo";
    QTest::newRow("lone cr") << QByteArray("one\rtwo") << "one\r\ntwo";
    QTest::newRow("no-break space and tab") << QByteArray("a\xA0" "b\tc") << "a b\tc";
}

// A view not shown yet keeps its stored lines as text: its text is what the document shows
// once the view is shown, but no document is built from them before then.
void RichEditTest::storedLinesArePlacedAsPlainText()
{
    QFETCH(QByteArray, stored);
    QFETCH(QString, text);
    QTemporaryFile lines;
    QVERIFY(lines.open());
    lines.write(stored);
    // Closing writes out what is buffered, so the view finds the whole content when it reads the
    // file by name. The file itself stays until the object is destroyed.
    lines.close();
    TRichEdit view;
    view.SetLinesSource(lines.fileName());
    QCOMPARE(view.LinesSource(), lines.fileName());
    QCOMPARE(view.Text(), text);
    QVERIFY(view.document()->isEmpty());

    view.show();
    QVERIFY(!view.document()->isEmpty());
    QCOMPARE(view.Text(), text);
    // Looks at the document itself, whose plain text has bare line feeds, so that Text() cannot go
    // on answering from the stored lines unnoticed.
    QCOMPARE(view.toPlainText().replace('\n', "\r\n"), text);
}

void RichEditTest::loadBeforeShowReplacesTheStoredLines()
{
    QTemporaryFile lines;
    QVERIFY(lines.open());
    lines.write("stored\n");
    lines.close();
    TRichEdit loaded;
    loaded.SetLinesSource(lines.fileName());
    loaded.SetPlainText(false);
    TMemoryStream empty = streamOf("{\\rtf1 }", 0);
    loaded.Lines.LoadFromStream(empty);
    QCOMPARE(loaded.Text(), "");
    loaded.show();
    QCOMPARE(loaded.Text(), "");

    TRichEdit replaced;
    replaced.SetLinesSource(lines.fileName());
    // Text set directly on the view must displace the waiting lines just as a load does, or show()
    // would place them over it.
    replaced.setPlainText("set directly");
    replaced.show();
    QCOMPARE(replaced.Text(), "set directly");
}

void RichEditTest::hiddenViewLaysOutNothingUntilShownAtItsSize_data()
{
    QTest::addColumn<bool>("wordWrap");
    QTest::addColumn<bool>("wrapped");
    QTest::newRow("word wrap") << true << true;
    QTest::newRow("no word wrap") << false << false;
}

// Loading a view and changing its wrap mode before it is shown lay nothing out: the document
// is laid out once the view is shown, at the view's size and in the mode last asked for.
void RichEditTest::hiddenViewLaysOutNothingUntilShownAtItsSize()
{
    QFETCH(bool, wordWrap);
    QFETCH(bool, wrapped);
    TRichEdit view;
    view.resize(200, 100);
    view.SetPlainText(false);
    // 346 characters in one paragraph, with a run of 100 letters that has no space to break at, so
    // wrapping needs both kinds of break.
    const std::string paragraph = "words " + std::string(100, 'w') + QByteArray(" words").repeated(40).toStdString();
    TMemoryStream stream = streamOf("{\\rtf1 " + paragraph + "\\par second}", 0);
    view.Lines.LoadFromStream(stream);
    // Going through the opposite mode makes the wrap mode really change while the view is hidden:
    // with the default off, the "no word wrap" row switches it on and off again.
    view.SetWordWrap(!wordWrap);
    view.SetWordWrap(wordWrap);
    QCOMPARE(laidOutBlocks(view), 0);

    view.show();
    QVERIFY(laidOutBlocks(view) > 0);
    QCOMPARE(view.WordWrap(), wordWrap);
    QCOMPARE(view.lineWrapMode(), wordWrap ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
    // The first block is the long paragraph; "second", after the \par, is a block of its own. The
    // reference belongs to the document, so it holds only while the document is not changed.
    const QTextLayout& first = *view.document()->begin().layout();
    QCOMPARE(first.lineCount() > 1, wrapped);
    // Wrapped lines fit the view, the word longer than a line broken where it must be.
    for (int i = 0; wrapped && i < first.lineCount(); ++i)
        QVERIFY2(first.lineAt(i).naturalTextWidth() <= view.viewport()->width(), qPrintable(QString::number(i)));
}

void RichEditTest::keysMoveACaretThatSelectsAndCopies_data()
{
    const QString untouched = "clipboard before";
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<int>("caretLine");
    QTest::addColumn<bool>("showsTheEnd");
    QTest::addColumn<QString>("clipboard");
    QTest::newRow("Ctrl+End") << QKeySequence("Ctrl+End") << 199 << true << untouched;
    QTest::newRow("Ctrl+End, Ctrl+Home") << QKeySequence("Ctrl+End, Ctrl+Home") << 0 << false << untouched;
    QTest::newRow("Down, Down") << QKeySequence("Down, Down") << 2 << false << untouched;
    QTest::newRow("Shift+Down, Ctrl+C") << QKeySequence("Shift+Down, Ctrl+C") << 1 << false << "line 0\n";
    QTest::newRow("Ctrl+End, Shift+Home, Ctrl+C")
        << QKeySequence("Ctrl+End, Shift+Home, Ctrl+C") << 199 << true << "line 199";
    QTest::newRow("typing") << QKeySequence("X, Del, Backspace, Return") << 0 << false << untouched;
}

// A document view: a caret that the keys move, Shift selecting and Ctrl+C copying, and the
// view scrolled to show the caret, at the start from the document's top edge; the document
// stays as it was.
void RichEditTest::keysMoveACaretThatSelectsAndCopies()
{
    QFETCH(QKeySequence, keys);
    QFETCH(int, caretLine);
    QFETCH(bool, showsTheEnd);
    QFETCH(QString, clipboard);
    QStringList lines;
    for (int i = 0; i < 200; ++i)
        lines << "line " + QString::number(i);
    TRichEdit view;
    // Far too low for 200 lines, so the first and the last line are never visible together and
    // showsTheEnd can decide between them.
    view.resize(200, 100);
    view.setPlainText(lines.join('\n'));
    view.show();
    // Without this, text copied by an earlier row would still be there, and the rows that expect
    // no copy would compare against it.
    QGuiApplication::clipboard()->setText("clipboard before");
    for (int i = 0; i < keys.count(); ++i)
        QTest::keyClick(&view, keys[i].key(), keys[i].keyboardModifiers());

    QCOMPARE(view.textCursor().blockNumber(), caretLine);
    // cursorRect gives viewport coordinates, so the viewport's own rectangle is the one to compare
    // with.
    const QRect shown = view.viewport()->rect();
    QVERIFY(shown.contains(view.cursorRect()));
    QTextCursor end(view.document());
    end.movePosition(QTextCursor::End);
    // A cursor made from the document alone stands at position 0, so this asks whether the start
    // is visible.
    QCOMPARE(shown.contains(view.cursorRect(QTextCursor(view.document()))), !showsTheEnd);
    QCOMPARE(shown.contains(view.cursorRect(end)), showsTheEnd);
    // The first line can be fully visible with the document's top margin scrolled away, so the
    // scroll bar must be at exactly 0.
    if (!showsTheEnd)
        QCOMPARE(view.verticalScrollBar()->value(), 0);
    QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
    QCOMPARE(view.toPlainText(), lines.join('\n'));
}

// Supplies main() with the application object that widgets need. The moc output is included below
// because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(RichEditTest)
#include "richedit_test.moc"
