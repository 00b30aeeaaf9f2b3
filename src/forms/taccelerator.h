#pragma once
// Accelerators: a caption marks a character with an ampersand before it ("&&" is a plain
// ampersand), and the control with that caption answers the character.

#include <QChar>
#include <QString>

// A caption read for its marks: its text as shown, without them, and the character that the
// first mark marks, or null.
struct TMarkedCaption {
    QString text;
    QChar accelerator;
};
TMarkedCaption ReadMarks(const QString& caption);

// A control whose caption may mark an accelerator; its form works the accelerator for it.
class TAccelerated {
public:
    virtual QString Caption() const = 0;
    // What the control does when its accelerator is typed.
    virtual void WorkAccelerator() = 0;

protected:
    ~TAccelerated() = default;
};
