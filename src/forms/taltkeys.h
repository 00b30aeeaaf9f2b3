#pragma once
// Alt with a key is a command, never typing: a combination that no accelerator took reaches
// no control, so it types nothing into an edit or memo.

#include <QObject>

class TAltKeys : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Swallows a key press with Alt that would type a character.
    bool eventFilter(QObject* watched, QEvent* event) override;
};
