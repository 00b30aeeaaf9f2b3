#include "tmemo.h"

#include "tapplication.h"

#include <QTextBlock>
#include <QTextCursor>

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent)
{
    setFocusPolicy(Qt::ClickFocus);
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void TMemo::TLines::Add(const QString& text)
{
    // A text that ends with a line break has no unfinished last line: the new line goes
    // into the empty one after the break.
    QTextCursor cursor(memo_.document());
    cursor.movePosition(QTextCursor::End);
    if (!cursor.block().text().isEmpty())
        cursor.insertBlock();
    cursor.insertText(text);
    // The caret follows to the new line, which scrolls it into view.
    memo_.setTextCursor(cursor);
    memo_.ensureCursorVisible();
}

int TMemo::TLines::Count() const
{
    const QTextDocument* document = memo_.document();
    const int blocks = document->blockCount();
    return document->lastBlock().text().isEmpty() ? blocks - 1 : blocks;
}

QString TMemo::TLines::operator[](int index) const
{
    return memo_.document()->findBlockByNumber(index).text();
}

void TMemo::DoEnter()
{
    Application->RaiseEvent([this] { emit OnEnter(this); });
}

void TMemo::DoExit()
{
    Application->RaiseEvent([this] { emit OnExit(this); });
}
