// The rich edit as a document viewer: read only, wrapping without losing the formatting, laid
// out only once shown, with a caret that the keys move.

#include "richedittesting.h"
#include "tmemorystream.h"
#include "trichedit.h"

#include <QApplication>
#include <QClipboard>
#include <QKeySequence>
#include <QScrollBar>
#include <QTest>
#include <QTextCursor>
#include <QTextLayout>

#include <string>

class RichEditViewTest : public QObject {
    Q_OBJECT

private slots:
    void viewIsReadOnlyWhiteAndWantsTabs();
    void wordWrapKeepsTheFormatting();
    void hiddenViewLaysOutNothingUntilShownAtItsSize_data();
    void hiddenViewLaysOutNothingUntilShownAtItsSize();
    void keysMoveACaretThatSelectsAndCopies_data();
    void keysMoveACaretThatSelectsAndCopies();
};

void RichEditViewTest::viewIsReadOnlyWhiteAndWantsTabs()
{
    TRichEdit view;
    QVERIFY(view.isReadOnly());
    QVERIFY(!view.tabChangesFocus());
    QCOMPARE(view.palette().color(QPalette::Base), QColor(Qt::white));
    QCOMPARE(view.horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    QCOMPARE(view.verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    QVERIFY(view.PlainText());
    QVERIFY(!view.WordWrap());
}

void RichEditViewTest::wordWrapKeepsTheFormatting()
{
    TRichEdit view;
    view.SetPlainText(false);
    TMemoryStream stream = streamOf("{\\rtf1 {\\b bold} plain}", 0);
    view.Lines.LoadFromStream(stream);
    view.SetWordWrap(true);
    QVERIFY(view.WordWrap());
    QTextCursor cursor(view.document());
    cursor.setPosition(2);
    QCOMPARE(cursor.charFormat().fontWeight(), int(QFont::Bold));
    cursor.setPosition(7);
    QCOMPARE(cursor.charFormat().fontWeight(), int(QFont::Normal));
    QCOMPARE(view.Text(), "bold plain");
}

void RichEditViewTest::hiddenViewLaysOutNothingUntilShownAtItsSize_data()
{
    QTest::addColumn<bool>("wordWrap");
    QTest::addColumn<bool>("wrapped");
    QTest::newRow("word wrap") << true << true;
    QTest::newRow("no word wrap") << false << false;
}

// Loading a view and changing its wrap mode before it is shown lay nothing out: the document
// is laid out once the view is shown, at the view's size and in the mode last asked for.
void RichEditViewTest::hiddenViewLaysOutNothingUntilShownAtItsSize()
{
    QFETCH(bool, wordWrap);
    QFETCH(bool, wrapped);
    TRichEdit view;
    view.resize(200, 100);
    view.SetPlainText(false);
    const std::string paragraph = "words " + std::string(100, 'w') + QByteArray(" words").repeated(40).toStdString();
    TMemoryStream stream = streamOf("{\\rtf1 " + paragraph + "\\par second}", 0);
    view.Lines.LoadFromStream(stream);
    view.SetWordWrap(!wordWrap);
    view.SetWordWrap(wordWrap);
    QCOMPARE(laidOutBlocks(view), 0);

    view.show();
    QVERIFY(laidOutBlocks(view) > 0);
    QCOMPARE(view.WordWrap(), wordWrap);
    QCOMPARE(view.lineWrapMode(), wordWrap ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
    const QTextLayout& first = *view.document()->begin().layout();
    QCOMPARE(first.lineCount() > 1, wrapped);
    // Wrapped lines fit the view, the word longer than a line broken where it must be.
    for (int i = 0; wrapped && i < first.lineCount(); ++i)
        QVERIFY2(first.lineAt(i).naturalTextWidth() <= view.viewport()->width(), qPrintable(QString::number(i)));
}

void RichEditViewTest::keysMoveACaretThatSelectsAndCopies_data()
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
void RichEditViewTest::keysMoveACaretThatSelectsAndCopies()
{
    QFETCH(QKeySequence, keys);
    QFETCH(int, caretLine);
    QFETCH(bool, showsTheEnd);
    QFETCH(QString, clipboard);
    QStringList lines;
    for (int i = 0; i < 200; ++i)
        lines << "line " + QString::number(i);
    TRichEdit view;
    view.resize(200, 100);
    view.setPlainText(lines.join('\n'));
    view.show();
    QGuiApplication::clipboard()->setText("clipboard before");
    for (int i = 0; i < keys.count(); ++i)
        QTest::keyClick(&view, keys[i].key(), keys[i].keyboardModifiers());

    QCOMPARE(view.textCursor().blockNumber(), caretLine);
    const QRect shown = view.viewport()->rect();
    QVERIFY(shown.contains(view.cursorRect()));
    QTextCursor end(view.document());
    end.movePosition(QTextCursor::End);
    QCOMPARE(shown.contains(view.cursorRect(QTextCursor(view.document()))), !showsTheEnd);
    QCOMPARE(shown.contains(view.cursorRect(end)), showsTheEnd);
    if (!showsTheEnd)
        QCOMPARE(view.verticalScrollBar()->value(), 0);
    QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
    QCOMPARE(view.toPlainText(), lines.join('\n'));
}

QTEST_MAIN(RichEditViewTest)
#include "richedit_view_test.moc"
