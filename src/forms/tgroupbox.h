#pragma once
// A group box. Its caption's accelerator moves the focus to the first control inside it.

#include "taccelerator.h"
#include "taccessible.h"
#include "tevents.h"

#include <QGroupBox>

class TGroupBox : public QGroupBox, public TFocusEventsOf<TGroupBox>, public TAccelerated, public TNamedControl {
    Q_OBJECT

public:
    explicit TGroupBox(QWidget* parent = nullptr);

    QString Caption() const override { return title(); }
    // Renames the box and the fields inside it for assistive technology.
    void SetCaption(const QString& caption);

    // Gives the focus to the first enabled tab stop inside the box, in tab order.
    void FocusFirstControl();
    void WorkAccelerator() override { FocusFirstControl(); }

signals:
    void OnEnter(TObject* Sender);
    void OnExit(TObject* Sender);

protected:
    bool event(QEvent* event) override;
};
