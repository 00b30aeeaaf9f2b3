/*
 * Adds the form's enter, key-press and key-up events to a line edit. Qt delivers the focus event
 * before the form's focus tracking calls DoEnter, so the reason stored there is the current one.
 */
#include "tedit.h"

#include "tvirtualkey.h"

#include <QFocusEvent>
#include <QKeyEvent>

#include <limits>

TEdit::TEdit(QWidget* parent) : QLineEdit(parent)
{
    // QLineEdit would otherwise stop at 32767 characters.
    setMaxLength(std::numeric_limits<int>::max());
}

void TEdit::SetText(const QString& text)
{
    if (text != this->text())
        setText(text);
}

void TEdit::DoEnter()
{
    if (lastFocusReason_ != Qt::MouseFocusReason)
        selectAll();
    TFocusEventsOf::DoEnter();
}

void TEdit::focusInEvent(QFocusEvent* event)
{
    lastFocusReason_ = event->reason();
    QLineEdit::focusInEvent(event);
}

void TEdit::keyPressEvent(QKeyEvent* event)
{
    const QString text = event->text();
    // Keys that type nothing, such as the arrows, skip the key-press event.
    if (text.size() != 1) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    QChar key = text[0];
    RaiseEvent([this, &key] { emit OnKeyPress(this, key); });
    if (key.isNull())
        return;
    if (key == text[0]) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // The line edit inserts the event's text, so a changed character needs a new event.
    QKeyEvent changed(event->type(), event->key(), event->modifiers(), QString(key), event->isAutoRepeat(),
                      event->count());
    QLineEdit::keyPressEvent(&changed);
}

void TEdit::keyReleaseEvent(QKeyEvent* event)
{
    if (!event->isAutoRepeat()) {
        WORD key = VirtualKeyOf(event->key());
        RaiseEvent([this, &key, event] { emit OnKeyUp(this, key, ShiftStateOf(event->modifiers())); });
    }
    QLineEdit::keyReleaseEvent(event);
}
