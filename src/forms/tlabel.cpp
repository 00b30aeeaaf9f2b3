#include "tlabel.h"

#include "taccessible.h"

TLabel::TLabel(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setWordWrap(false);
}

void TLabel::SetCaption(const QString& caption)
{
    const QString before = text();
    setText(caption);
    AnnounceCaptionChange(this, before, caption);
}
