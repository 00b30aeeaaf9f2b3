#include "tform.h"

#include "taccelerator.h"
#include "taccessible.h"
#include "terrorreport.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <vector>

namespace {

// The frame that the window manager has put around a window; none before it is framed.
QMargins frameOf(const QWidget* widget)
{
    const QWindow* window = widget->windowHandle();
    return window ? window->frameMargins() : QMargins();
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
    focusTracking_ =
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { focusMoved(now); });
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
    RaiseEvent([this] { emit OnCreate(this); });
}

void TForm::Show()
{
    if (!shown_) {
        shown_ = true;
        RaiseEvent([this] { emit OnShow(this); });
        if (position_ == poScreenCenter)
            centreOnScreen();
        keepWithinScreen();
    }
    show();
    if (!framed_)
        windowHandle()->installEventFilter(this);
    BringToFront();
}

void TForm::BringToFront()
{
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

const QScreen* TForm::screenOfForm() const
{
    return screen() ? screen() : QGuiApplication::primaryScreen();
}

QMargins TForm::expectedFrame() const
{
    if (const QMargins own = frameOf(this); !own.isNull())
        return own;
    for (const QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget != this && qobject_cast<const TForm*>(widget) && widget->isVisible())
            if (const QMargins other = frameOf(widget); !other.isNull())
                return other;
    }
    return {};
}

// The frame is centred; setGeometry() places the client area inside it.
void TForm::centreOnScreen()
{
    const QScreen* screen = screenOfForm();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    const QMargins frame = expectedFrame();
    const QSize outer = size().grownBy(frame);
    const QPoint corner(area.x() + std::max(0, (area.width() - outer.width()) / 2),
                        area.y() + std::max(0, (area.height() - outer.height()) / 2));
    setGeometry(QRect(corner + QPoint(frame.left(), frame.top()), size()));
}

void TForm::keepWithinScreen()
{
    const QScreen* screen = screenOfForm();
    if (!screen)
        return;
    framed_ = !frameOf(this).isNull();
    // Where the client area may lie for the frame to be inside the available area.
    const QRect room = screen->availableGeometry().marginsRemoved(expectedFrame());
    QRect client = geometry();
    if (borderStyle_ == bsSizeable)
        client.setSize(client.size().boundedTo(room.size()).expandedTo(minimumSize()));
    // A window that cannot be made smaller keeps its top left corner, with the title bar,
    // inside the area.
    client.moveLeft(std::max(room.left(), std::min(client.left(), room.right() + 1 - client.width())));
    client.moveTop(std::max(room.top(), std::min(client.top(), room.bottom() + 1 - client.height())));
    if (client != geometry())
        setGeometry(client);
}

bool TForm::eventFilter(QObject* watched, QEvent* event)
{
    // The window manager frames a window when it first puts it on screen. Placed before with
    // the frame of the program's other windows, or with none, it is placed again with its own.
    if (event->type() == QEvent::Expose && watched == windowHandle() && !framed_ && !frameOf(this).isNull())
        keepWithinScreen();
    return QWidget::eventFilter(watched, event);
}

void TForm::closeEvent(QCloseEvent* event)
{
    TCloseAction action = caHide;
    RaiseEvent([this, &action] { emit OnClose(this, action); });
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
        if (auto* control = dynamic_cast<TAccelerated*>(widget);
            control && sameAccelerator(ReadMarks(control->Caption()).accelerator, character)) {
            control->WorkAccelerator();
            return true;
        }
    }
    return false;
}

bool ButtonKeyWorked(QWidget* button, QKeyEvent* event, const std::function<void()>& click)
{
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return true;
    }
    const QString text = event->text();
    if (text.size() != 1 || !text[0].isPrint() || text[0].isSpace())
        return false;
    auto* form = qobject_cast<TForm*>(button->window());
    return form != nullptr && form->ActivateAccelerator(text[0]);
}
