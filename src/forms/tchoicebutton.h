#pragma once
// A button that shows a value and drops down a list of choices. The program fills the list
// each time it drops down (OnDropDown), may refill it while it is down, and hears which
// entry was chosen (OnChoose). While the button has the focus, Enter and Space drop the list
// down and a plain character works the window's accelerator, as on a button; it takes part in
// the form's focus moves and shows its hint as the other controls do.

#include "tevents.h"

#include <QPushButton>

class QMenu;

class TChoiceButton : public QPushButton, public TFocusEventsOf<TChoiceButton> {
    Q_OBJECT
    // What assistive technology names the button by, whatever its value.
    Q_PROPERTY(QString Title READ Title WRITE SetTitle)

public:
    explicit TChoiceButton(QWidget* parent = nullptr);

    QString Title() const { return accessibleName(); }
    void SetTitle(const QString& title) { setAccessibleName(title); }
    QString Value() const { return text(); }
    // Shows the value and announces it to assistive technology when it changed.
    void SetValue(const QString& value);
    QString Hint() const { return toolTip(); }
    void SetHint(const QString& hint);

    // The list: headings and notes to read, and entries to choose, numbered from 0 in the
    // order they were added; a checked entry shows a mark.
    void ClearChoices();
    void AddNote(const QString& text);
    void AddChoice(const QString& caption, bool checked, bool enabled = true);
    bool DroppedDown() const;

signals:
    void OnDropDown(TObject* Sender);
    void OnChoose(TObject* Sender, int Index);
    void OnEnter(TObject* Sender);
    void OnExit(TObject* Sender);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // The list is a window of its own: it takes the button's font, as the form sets it.
    void changeEvent(QEvent* event) override;

private:
    QMenu* list_;
    int choices_ = 0;
};
