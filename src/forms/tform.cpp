#include "tform.h"

#include "taccessible.h"
#include "tapplication.h"
#include "tbutton.h"
#include "tgroupbox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <vector>

namespace {

// The character that an ampersand marks in a caption ("&&" is a plain ampersand), or null.
QChar acceleratorOf(const QString& caption)
{
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&')
            continue;
        if (caption[i + 1] != '&')
            return caption[i + 1];
        ++i;
    }
    return {};
}

bool sameAccelerator(QChar a, QChar b)
{
    return !a.isNull() && a.toUpper() == b.toUpper();
}

// The widget and its ancestors below the window, innermost first.
std::vector<QWidget*> controlChain(QWidget* widget)
{
    std::vector<QWidget*> chain;
    for (QWidget* w = widget; w && !w->isWindow(); w = w->parentWidget())
        chain.push_back(w);
    return chain;
}

}  // namespace

TForm::TForm(QWidget* parent) : QWidget(parent, Qt::Window)
{
    applyWindowFlags();
    focusTracking_ = connect(qApp, &QApplication::focusChanged, this,
                             [this](QWidget*, QWidget* now) { focusMoved(now); });
}

TForm::~TForm()
{
    // The controls going away move the focus; that is no move the form reports.
    disconnect(focusTracking_);
}

void TForm::SetCaption(const QString& caption)
{
    if (caption == windowTitle())
        return;
    setWindowTitle(caption);
    NameForAssistiveTechnology(this);
}

void TForm::SetBorderStyle(TBorderStyle style)
{
    borderStyle_ = style;
    applyWindowFlags();
}

void TForm::SetBorderIcons(TBorderIcons icons)
{
    borderIcons_ = icons;
    applyWindowFlags();
}

void TForm::applyWindowFlags()
{
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (borderIcons_ & biSystemMenu)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (borderIcons_ & biMinimize)
        flags |= Qt::WindowMinimizeButtonHint;
    if (borderIcons_ & biMaximize && borderStyle_ == bsSizeable)
        flags |= Qt::WindowMaximizeButtonHint;
    setWindowFlags(flags);
}

void TForm::DoCreate()
{
    if (borderStyle_ == bsSingle)
        setFixedSize(size());
    NameForAssistiveTechnology(this);
    Application->RaiseEvent([this] { emit OnCreate(this); });
}

void TForm::Show()
{
    if (!shown_) {
        shown_ = true;
        Application->RaiseEvent([this] { emit OnShow(this); });
        if (position_ == poScreenCenter)
            centreOnScreen();
    }
    show();
    BringToFront();
}

void TForm::BringToFront()
{
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

void TForm::centreOnScreen()
{
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    const QSize outer = frameGeometry().size();
    move(area.x() + std::max(0, (area.width() - outer.width()) / 2),
         area.y() + std::max(0, (area.height() - outer.height()) / 2));
}

void TForm::closeEvent(QCloseEvent* event)
{
    TCloseAction action = caHide;
    Application->RaiseEvent([this, &action] { emit OnClose(this, action); });
    switch (action) {
    case caNone:
        event->ignore();
        return;
    case caMinimize:
        event->ignore();
        showMinimized();
        return;
    case caFree:
        deleteLater();
        break;
    case caHide:
        break;
    }
    event->accept();
    if (Application->MainForm() == this)
        Application->Terminate();
}

void TForm::focusMoved(QWidget* now)
{
    // The focus going to another window (a message box included) and coming back to the
    // control that had it is no move between controls.
    if (!now || now->window() != this || now == activeControl_)
        return;
    const std::vector<QWidget*> leaving = controlChain(activeControl_);
    const std::vector<QWidget*> entering = controlChain(now);
    activeControl_ = now;

    auto common = [&](QWidget* w) { return std::ranges::find(entering, w) != entering.end(); };
    for (QWidget* w : leaving) {
        if (common(w))
            break;
        if (auto* control = dynamic_cast<TFocusEvents*>(w))
            control->DoExit();
    }
    std::vector<QWidget*> entered;
    for (QWidget* w : entering) {
        if (std::ranges::find(leaving, w) != leaving.end())
            break;
        entered.push_back(w);
    }
    for (auto it = entered.rbegin(); it != entered.rend(); ++it) {
        if (auto* control = dynamic_cast<TFocusEvents*>(*it))
            control->DoEnter();
    }
}

bool TForm::ActivateAccelerator(QChar character)
{
    for (QWidget* widget : findChildren<QWidget*>()) {
        if (!widget->isEnabled() || !widget->isVisibleTo(this))
            continue;
        if (auto* button = qobject_cast<TButton*>(widget);
            button && sameAccelerator(acceleratorOf(button->text()), character)) {
            button->Click();
            return true;
        }
        if (auto* box = qobject_cast<TGroupBox*>(widget);
            box && sameAccelerator(acceleratorOf(box->title()), character)) {
            box->FocusFirstControl();
            return true;
        }
    }
    return false;
}
