/*
 * Keeps a value on the button and its choices in a menu that the button owns. Opening the menu
 * raises OnDropDown before it appears, so the handler can fill it in time, and triggering an entry
 * raises OnChoose with its number.
 */
#include "tchoicebutton.h"

#include "taccessible.h"
#include "tform.h"

#include <QKeyEvent>
#include <QMenu>

TChoiceButton::TChoiceButton(QWidget* parent) : QPushButton(parent), list_(new QMenu(this))
{
    setAutoDefault(false);
    setDefault(false);
    setMenu(list_);
    list_->setFont(font());
    connect(list_, &QMenu::aboutToShow, this, [this] { RaiseEvent([this] { emit OnDropDown(this); }); });
}

void TChoiceButton::SetValue(const QString& value)
{
    const QString before = text();
    setText(value);
    AnnounceTextChange(this, before, value);
}

void TChoiceButton::SetHint(const QString& hint)
{
    setToolTip(hint);
    setAccessibleDescription(hint);
}

void TChoiceButton::ClearChoices()
{
    // Clearing deletes the menu's own actions and their connections with them, so numbering can
    // restart at 0.
    list_->clear();
    choices_ = 0;
}

void TChoiceButton::AddNote(const QString& text)
{
    // Notes take no number: after a note, "A", another note and "B", choosing "B" reports 1.
    QAction* note = list_->addAction(text);
    note->setEnabled(false);
}

void TChoiceButton::AddChoice(const QString& caption, bool checked, bool enabled)
{
    const int index = choices_++;
    QAction* choice = list_->addAction(caption);
    choice->setCheckable(true);
    choice->setChecked(checked);
    choice->setEnabled(enabled);
    connect(choice, &QAction::triggered, this,
            [this, index] { RaiseEvent([this, index] { emit OnChoose(this, index); }); });
}

bool TChoiceButton::DroppedDown() const
{
    return list_->isVisible();
}

void TChoiceButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange)
        list_->setFont(font());
    QPushButton::changeEvent(event);
}

void TChoiceButton::keyPressEvent(QKeyEvent* event)
{
    if (!ButtonKeyWorked(this, event, [this] { showMenu(); }))
        QPushButton::keyPressEvent(event);
}
