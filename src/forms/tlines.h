#pragma once
// The lines of a text view (a memo or a rich edit), as one object that reads and adds them.

#include <QString>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

class TMemoryStream;

template <class View>
class TLines {
public:
    // Adds text as a new last line and shows it, with the caret at its end.
    void Add(const QString& text)
    {
        // A text that ends with a line break has no unfinished last line: the new line goes
        // into the empty one after the break.
        QTextCursor cursor(view_.document());
        cursor.movePosition(QTextCursor::End);
        if (!cursor.block().text().isEmpty())
            cursor.insertBlock();
        cursor.insertText(text);
        // The caret follows to the new line, which scrolls it into view.
        view_.setTextCursor(cursor);
        view_.ensureCursorVisible();
    }

    int Count() const
    {
        const QTextDocument* document = view_.document();
        const int blocks = document->blockCount();
        return document->lastBlock().text().isEmpty() ? blocks - 1 : blocks;
    }

    QString operator[](int index) const { return view_.document()->findBlockByNumber(index).text(); }

    // Replaces the whole content with what the stream holds from its position to its end; a
    // view that reads streams defines how.
    void LoadFromStream(TMemoryStream& stream);

private:
    friend View;
    explicit TLines(View& view) : view_(view) {}
    View& view_;
};
