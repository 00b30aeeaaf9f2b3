#pragma once
// A one-line label: plain text drawn from the top left corner, cut at the right edge. The
// program may name it its window's status line: to assistive technology its caption is then
// its name and its text, and a new caption is announced.

#include <QLabel>

class TLabel : public QLabel {
    Q_OBJECT
    // Set in the stored design, before the label is first presented to assistive technology.
    Q_PROPERTY(bool StatusLine READ StatusLine WRITE SetStatusLine)

public:
    explicit TLabel(QWidget* parent = nullptr);

    QString Caption() const { return text(); }
    void SetCaption(const QString& caption);

    bool StatusLine() const { return statusLine_; }
    void SetStatusLine(bool statusLine) { statusLine_ = statusLine; }

    // Paints the label now, before returning, with its current caption.
    void Repaint() { repaint(); }

private:
    bool statusLine_ = false;
};
