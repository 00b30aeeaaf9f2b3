#include "tbutton.h"

#include "tform.h"

#include <QKeyEvent>
#include <QShortcutEvent>

TButton::TButton(QWidget* parent) : QPushButton(parent)
{
    setAutoDefault(false);
    setDefault(false);
    connect(this, &QAbstractButton::clicked, this, [this] { RaiseEvent([this] { emit OnClick(this); }); });
}

void TButton::SetCaption(const QString& caption)
{
    setText(caption);
    NameForAssistiveTechnology(this);
}

bool TButton::event(QEvent* event)
{
    // Qt clicks through a delayed animation and may move the focus; the accelerator clicks
    // at once and leaves the focus where it is.
    if (event->type() == QEvent::Shortcut && !static_cast<QShortcutEvent*>(event)->isAmbiguous()) {
        Click();
        return true;
    }
    return QPushButton::event(event);
}

void TButton::keyPressEvent(QKeyEvent* event)
{
    if (!ButtonKeyWorked(this, event, [this] { Click(); }))
        QPushButton::keyPressEvent(event);
}
