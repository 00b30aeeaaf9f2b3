#pragma once
// A read-only rich text view with a caret. Its lines can be loaded from a stream as RTF or as
// plain text; the stored design may name a resource whose text becomes the view's first lines.

#include "taccessible.h"
#include "tlines.h"

#include <QString>
#include <QTextEdit>

#include <optional>

class TRichEdit : public QTextEdit, public TNamedControl {
    Q_OBJECT
    // The design stores the view's lines in a resource file; its text becomes the view's
    // plain text when the property is set.
    Q_PROPERTY(QString LinesSource READ LinesSource WRITE SetLinesSource)
    Q_PROPERTY(bool PlainText READ PlainText WRITE SetPlainText)
    Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap)

public:
    explicit TRichEdit(QWidget* parent = nullptr);

    // Lines.LoadFromStream reads what the stream holds from its position to its end (a zero
    // byte ends the text), as RTF unless PlainText is set. When the RTF read fails, the stream
    // goes back to where the read began and the bytes are read as plain text; when that fails
    // too, EStreamError "Failed to Load Stream".
    TLines<TRichEdit> Lines{*this};

    // The whole content as one string, line breaks as CR LF.
    QString Text() const;

    QString LinesSource() const { return linesSource_; }
    // The resource's text becomes the view's lines. A view that is not shown yet keeps them
    // as text until it is shown: one loaded from a stream before then never builds them into
    // a document.
    void SetLinesSource(const QString& resourcePath);

    // How the next load of Lines reads its bytes; changes nothing on screen.
    bool PlainText() const { return plainText_; }
    void SetPlainText(bool plainText) { plainText_ = plainText; }

    // Lines wrap at the view's width when on; the content keeps its formatting.
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool wordWrap);

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Gives QTextEdit the wrap mode asked for; answers whether it had another one.
    bool applyWordWrap();
    friend void TLines<TRichEdit>::LoadFromStream(TMemoryStream& stream);
    void showPlainText(const QString& text);
    void showStoredLines();
    // The cursor at the start and the view scrolled to the top left.
    void showFromTheTop();

    QString linesSource_;
    // The stored lines while the document does not hold them yet.
    std::optional<QString> storedLines_;
    bool plainText_ = true;
    bool wordWrap_ = true;
};

template <>
void TLines<TRichEdit>::LoadFromStream(TMemoryStream& stream);
