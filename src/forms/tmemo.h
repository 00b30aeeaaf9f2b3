#pragma once
// A multi-line, word-wrapping edit with a vertical scroll bar. It takes the focus when
// clicked but is no tab stop: Tab moves on to the next control.

#include "tevents.h"

#include <QPlainTextEdit>

class TMemo : public QPlainTextEdit, public TFocusEvents {
    Q_OBJECT

public:
    // The memo's lines.
    class TLines {
    public:
        // Adds text as a new last line and shows it, with the caret at its end.
        void Add(const QString& text);
        int Count() const;
        QString operator[](int index) const;

    private:
        friend class TMemo;
        explicit TLines(TMemo& memo) : memo_(memo) {}
        TMemo& memo_;
    };

    explicit TMemo(QWidget* parent = nullptr);

    TLines Lines{*this};

    QString Text() const { return toPlainText(); }

    void DoEnter() override;
    void DoExit() override;

signals:
    void OnEnter(TObject* Sender);
    void OnExit(TObject* Sender);
};
