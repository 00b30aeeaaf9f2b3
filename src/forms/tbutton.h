#pragma once
// A push button. Its caption's accelerator clicks it at once without moving the focus;
// while it has the focus, Enter and Space click it, and a plain character works the
// window's accelerator for it. It is never a default or cancel button.

#include "taccelerator.h"
#include "taccessible.h"
#include "tevents.h"

#include <QPushButton>

class TButton : public QPushButton, public TFocusEventsOf<TButton>, public TAccelerated, public TNamedControl {
    Q_OBJECT

public:
    explicit TButton(QWidget* parent = nullptr);

    QString Caption() const override { return text(); }
    void SetCaption(const QString& caption);
    bool Enabled() const { return isEnabled(); }
    void SetEnabled(bool enabled) { setEnabled(enabled); }

    // Raises the click event, unless the button is disabled.
    void Click() { click(); }
    void WorkAccelerator() override { Click(); }

signals:
    void OnClick(TObject* Sender);
    void OnEnter(TObject* Sender);
    void OnExit(TObject* Sender);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};
