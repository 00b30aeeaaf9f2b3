#pragma once
// Application-wide hints. A control's hint is its tool tip; whether it shows hints comes from
// its "ShowHint" property, or from its parent's while its "ParentShowHint" is on (the default).
// Over any place of a form, the hint shown is that of the innermost control that shows hints,
// after the application's hint pause, for HintHidePause milliseconds.

#include <QProxyStyle>
#include <QString>

class QWidget;

// Whether the control (or the window) shows hints.
bool ShowsHint(const QWidget* control);
// The hint to show with the pointer over widget: that of the innermost control at or above
// it that shows hints; empty when none does.
QString HintAt(const QWidget* widget);

// The style of the application: the platform's own, with the hint pause the application sets.
class THintStyle : public QProxyStyle {
public:
    // Hints are on for the whole application with these timings unless the program changes them.
    static constexpr int DefaultHintPause = 500;
    static constexpr int HintHidePause = 2500;

    THintStyle();

    int HintPause() const { return hintPause_; }
    void SetHintPause(int milliseconds) { hintPause_ = milliseconds; }

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override;
    // Shows the hint of the innermost control that shows hints instead of Qt's own tool tip,
    // for the widgets of forms.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int hintPause_;
};
