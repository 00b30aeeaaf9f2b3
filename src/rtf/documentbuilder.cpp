#include "documentbuilder.h"

#include <QTextDocument>
#include <QTextOption>

namespace rtf {

namespace {

bool breaksStructure(char16_t c)
{
    return (c < 0x20 && c != u'\t') || c == 0x7F || c == QChar::ParagraphSeparator || c == 0xFDD0 ||
           c == 0xFDD1;  // QTextDocument's frame start and end marks
}

}  // namespace

DocumentBuilder::DocumentBuilder(QTextDocument& document)
    : document_(document), cursor_(&document), undoWasEnabled_(document.isUndoRedoEnabled())
{
    document_.setUndoRedoEnabled(false);
    document_.clear();
    cursor_.beginEditBlock();
}

DocumentBuilder::~DocumentBuilder()
{
    if (editing_)
        cursor_.endEditBlock();
    document_.setUndoRedoEnabled(undoWasEnabled_);
}

void DocumentBuilder::setCharFormat(const QTextCharFormat& format)
{
    format_ = format;
}

void DocumentBuilder::append(char16_t character)
{
    if (QChar::isLowSurrogate(character) && highSurrogate_ != 0) {
        continueRun();
        run_.append(QChar(highSurrogate_));
        run_.append(QChar(character));
        highSurrogate_ = 0;
        return;
    }
    flushHighSurrogate();
    if (QChar::isHighSurrogate(character)) {
        highSurrogate_ = character;
        return;
    }
    if (breaksStructure(character))
        return;
    continueRun();
    run_.append(QChar::isLowSurrogate(character) ? QChar(QChar::ReplacementCharacter) : QChar(character));
}

void DocumentBuilder::appendAscii(std::string_view text)
{
    flushHighSurrogate();
    continueRun();
    run_.append(QLatin1StringView(text.data(), static_cast<qsizetype>(text.size())));
}

void DocumentBuilder::flushHighSurrogate()
{
    if (highSurrogate_ == 0)
        return;
    highSurrogate_ = 0;
    continueRun();
    run_.append(QChar(QChar::ReplacementCharacter));
}

void DocumentBuilder::continueRun()
{
    if (runFormat_ == format_)
        return;
    flushRun();
    runFormat_ = format_;
}

void DocumentBuilder::flushRun()
{
    if (run_.isEmpty())
        return;
    cursor_.insertText(run_, runFormat_);
    run_.clear();
}

void DocumentBuilder::formatParagraph(const QTextBlockFormat& format)
{
    flushHighSurrogate();
    flushRun();
    if (cursor_.blockFormat() != format)
        cursor_.setBlockFormat(format);
    if (cursor_.blockCharFormat() != format_)
        cursor_.setBlockCharFormat(format_);
}

void DocumentBuilder::endParagraph(const QTextBlockFormat& format)
{
    formatParagraph(format);
    cursor_.insertBlock();
}

void DocumentBuilder::finish(const QTextBlockFormat& lastParagraph, qreal tabStopDistance)
{
    formatParagraph(lastParagraph);
    QTextOption option = document_.defaultTextOption();
    option.setTabStopDistance(tabStopDistance);
    document_.setDefaultTextOption(option);
    cursor_.endEditBlock();
    editing_ = false;
}

}  // namespace rtf
