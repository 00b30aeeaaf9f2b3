#pragma once
// A multi-line, word-wrapping edit with a vertical scroll bar. It takes the focus when
// clicked but is no tab stop: Tab moves on to the next control.

#include "taccessible.h"
#include "tevents.h"
#include "tlines.h"

#include <QPlainTextEdit>

class TMemo : public QPlainTextEdit, public TFocusEventsOf<TMemo>, public TNamedControl {
    Q_OBJECT

public:
    explicit TMemo(QWidget* parent = nullptr);

    TLines<TMemo> Lines{*this};

    QString Text() const { return toPlainText(); }

signals:
    void OnEnter(TObject* Sender);
    void OnExit(TObject* Sender);
};
