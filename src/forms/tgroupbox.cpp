#include "tgroupbox.h"

#include <QEvent>

TGroupBox::TGroupBox(QWidget* parent) : QGroupBox(parent)
{
}

void TGroupBox::SetCaption(const QString& caption)
{
    setTitle(caption);
    NameForAssistiveTechnology(this);
}

void TGroupBox::FocusFirstControl()
{
    for (QWidget* w = nextInFocusChain(); w != this; w = w->nextInFocusChain()) {
        if (isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(this)) {
            w->setFocus(Qt::ShortcutFocusReason);
            return;
        }
    }
}

bool TGroupBox::event(QEvent* event)
{
    if (event->type() == QEvent::Shortcut) {
        FocusFirstControl();
        return true;
    }
    return QGroupBox::event(event);
}
