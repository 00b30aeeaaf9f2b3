#pragma once
// A single-line edit field without a length limit. Entered other than by a mouse click it
// selects its whole text. It raises key-press events for typed characters (the handler may
// change or swallow the character) and key-up events for released keys.

#include "taccessible.h"
#include "tevents.h"

#include <QLineEdit>

class TEdit : public QLineEdit, public TFocusEventsOf<TEdit>, public TNamedControl {
    Q_OBJECT

public:
    explicit TEdit(QWidget* parent = nullptr);

    QString Text() const { return text(); }
    // Leaves the field, and its selection, alone when the text is already the same.
    void SetText(const QString& text);

    // Selects the whole text, unless a mouse click brought the focus, and raises the event.
    void DoEnter() override;

signals:
    void OnEnter(TObject* Sender);
    void OnExit(TObject* Sender);
    // Key is the typed character; a null character swallows the keystroke.
    void OnKeyPress(TObject* Sender, QChar& Key);
    void OnKeyUp(TObject* Sender, WORD& Key, TShiftState Shift);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    Qt::FocusReason lastFocusReason_ = Qt::OtherFocusReason;
};
