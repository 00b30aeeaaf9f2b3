#include "thints.h"

#include "tform.h"

#include <QHelpEvent>
#include <QToolTip>
#include <QVariant>
#include <QWidget>

bool ShowsHint(const QWidget* control)
{
    for (const QWidget* w = control; w; w = w->parentWidget()) {
        const QVariant fromParent = w->property("ParentShowHint");
        if (w->isWindow() || (fromParent.isValid() && !fromParent.toBool()))
            return w->property("ShowHint").toBool();
    }
    return false;
}

namespace {

// Parts of a control that Qt builds from widgets of their own (a memo's viewport, its scroll
// bars) have no hint settings: they belong to the control around them.
bool isPartOfControl(const QWidget* widget)
{
    return !widget->isWindow() && widget->toolTip().isEmpty() && !widget->property("ShowHint").isValid() &&
           !widget->property("ParentShowHint").isValid();
}

}  // namespace

QString HintAt(const QWidget* widget)
{
    const QWidget* w = widget;
    while (w && isPartOfControl(w))
        w = w->parentWidget();
    for (; w; w = w->parentWidget()) {
        if (ShowsHint(w))
            return w->toolTip();
        if (w->isWindow())
            break;
    }
    return {};
}

THintStyle::THintStyle() : hintPause_(DefaultHintPause)
{
}

int THintStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                          QStyleHintReturn* returnData) const
{
    if (hint == SH_ToolTip_WakeUpDelay)
        return hintPause_;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

bool THintStyle::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ToolTip || !watched->isWidgetType())
        return QProxyStyle::eventFilter(watched, event);
    auto* widget = static_cast<QWidget*>(watched);
    if (!qobject_cast<TForm*>(widget->window()))
        return QProxyStyle::eventFilter(watched, event);

    const auto* help = static_cast<QHelpEvent*>(event);
    const QString hint = HintAt(widget);
    if (hint.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), hint, widget, {}, HintHidePause);
    return true;
}
