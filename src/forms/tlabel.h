#pragma once
// A one-line label: plain text drawn from the top left corner, cut at the right edge. To
// assistive technology it is the window's status line, and a new caption is announced.

#include <QLabel>

class TLabel : public QLabel {
    Q_OBJECT

public:
    explicit TLabel(QWidget* parent = nullptr);

    QString Caption() const { return text(); }
    void SetCaption(const QString& caption);

    // Paints the label now, before returning, with its current caption.
    void Repaint() { repaint(); }
};
