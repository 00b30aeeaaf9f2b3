#include "trichedit.h"

#include "tmemorystream.h"

#include <rtfreader.h>

#include <QFile>
#include <QPalette>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QtGlobal>

#include <algorithm>
#include <string>
#include <utility>

namespace {

// The bytes from the stream's position to its end, up to the first zero byte.
std::string readText(TMemoryStream& stream)
{
    std::string bytes(stream.Size() - std::min(stream.Position(), stream.Size()), '\0');
    bytes.resize(stream.Read(bytes.data(), bytes.size()));
    bytes.resize(std::min(bytes.size(), bytes.find('\0')));
    return bytes;
}

// Plain text is printable characters, blanks and line breaks; other control bytes mean the
// bytes are not text.
bool isText(const std::string& bytes)
{
    return std::none_of(bytes.begin(), bytes.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f';
    });
}

// Plain text as a document built from it gives it back: every line break (CR LF, CR or LF)
// as CR LF, a no-break space as a blank.
QString asDocumentText(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QChar::Nbsp, QLatin1Char(' '));
    return text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
}

}  // namespace

TRichEdit::TRichEdit(QWidget* parent) : QTextEdit(parent)
{
    // Read only, with a caret that the keys move and that selects with Shift, as in a
    // document viewer.
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    setAcceptRichText(false);
    setTabChangesFocus(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::white);
    setPalette(colours);
    SetWordWrap(false);
    // Whatever changes the document replaces stored lines that it does not hold yet.
    connect(this, &QTextEdit::textChanged, this, [this] { storedLines_.reset(); });
    // The caret taken to the start of the document shows it from its top edge, with the margin
    // above the first line.
    connect(this, &QTextEdit::cursorPositionChanged, this, [this] {
        if (textCursor().atStart())
            verticalScrollBar()->setValue(verticalScrollBar()->minimum());
    });
}

template <>
void TLines<TRichEdit>::LoadFromStream(TMemoryStream& stream)
{
    const std::size_t start = stream.Position();
    if (!view_.PlainText()) {
        try {
            rtf::read(readText(stream), *view_.document());
            view_.storedLines_.reset();  // also when the document was empty and stays so
            view_.showFromTheTop();
            return;
        } catch (const rtf::ReadError&) {
            stream.SetPosition(start);
        }
    }
    const std::string bytes = readText(stream);
    if (!isText(bytes))
        throw EStreamError("Failed to Load Stream");
    view_.showPlainText(QString::fromLatin1(bytes));
}

QString TRichEdit::Text() const
{
    if (storedLines_)
        return asDocumentText(*storedLines_);
    return toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n"));
}

void TRichEdit::SetLinesSource(const QString& resourcePath)
{
    linesSource_ = resourcePath;
    QFile file(resourcePath);
    if (!file.open(QIODevice::ReadOnly)) {
        qCritical("The view's stored lines %s cannot be read: %s", qPrintable(resourcePath),
                  qPrintable(file.errorString()));
        return;
    }
    const QString lines = QString::fromLatin1(file.readAll());
    if (isVisible()) {
        showPlainText(lines);
        return;
    }
    if (!document()->isEmpty())
        clear();
    storedLines_ = lines;
}

void TRichEdit::showStoredLines()
{
    if (!storedLines_)
        return;
    const QString lines = std::move(*storedLines_);
    storedLines_.reset();
    showPlainText(lines);
}

void TRichEdit::showPlainText(const QString& text)
{
    QString lines = text;
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    setPlainText(lines);
    showFromTheTop();
}

void TRichEdit::showFromTheTop()
{
    moveCursor(QTextCursor::Start);
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
}

// QTextEdit lays a new view's document out only once the view is shown at its size, and lays
// the document out again at every change of wrap mode, at the width the view has then. A view
// that is not shown yet has no width of its own, so it takes a new mode when it is shown:
// until then, loading it and changing its mode lay nothing out.
void TRichEdit::SetWordWrap(bool wordWrap)
{
    wordWrap_ = wordWrap;
    if (isVisible())
        applyWordWrap();
}

bool TRichEdit::applyWordWrap()
{
    const LineWrapMode mode = wordWrap_ ? QTextEdit::WidgetWidth : QTextEdit::NoWrap;
    if (lineWrapMode() == mode)
        return false;
    setLineWrapMode(mode);
    return true;
}

bool TRichEdit::event(QEvent* event)
{
    // The first size of a view whose document has never been laid out. Every paragraph takes at
    // least one row of pixels, so a document with more paragraphs than the view has rows needs
    // the vertical scroll bar: shown before the first layout, it spares laying the first page
    // out once more, narrower, when it would appear. The layout then sets its true range.
    if (event->type() == QEvent::Resize && document()->pageSize().isNull() &&
        document()->blockCount() > static_cast<QResizeEvent*>(event)->size().height())
        verticalScrollBar()->setRange(0, document()->blockCount());
    return QTextEdit::event(event);
}

void TRichEdit::resizeEvent(QResizeEvent* event)
{
    // A change of mode lays the document out at the new size already.
    if (applyWordWrap())
        return;
    QTextEdit::resizeEvent(event);
}

void TRichEdit::showEvent(QShowEvent* event)
{
    applyWordWrap();
    showStoredLines();
    QTextEdit::showEvent(event);
}
