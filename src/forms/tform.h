#pragma once
// A window built from a stored layout. It raises its create, show and close events, centres
// itself at its first show when asked and keeps within the screen's available area, comes up
// in front and active whenever shown, and turns focus moves between its controls into exit
// and enter events. Accelerators typed without Alt while a button has the focus come here.

#include "tevents.h"

#include <QMargins>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QKeyEvent;

class TForm : public QWidget {
    Q_OBJECT
    Q_PROPERTY(TBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_PROPERTY(TBorderIcons BorderIcons READ BorderIcons WRITE SetBorderIcons)
    Q_PROPERTY(TPosition Position READ Position WRITE SetPosition)

public:
    // bsSingle: the user cannot resize the window.
    enum TBorderStyle { bsSizeable, bsSingle };
    Q_ENUM(TBorderStyle)
    enum TBorderIcon { biSystemMenu = 0x1, biMinimize = 0x2, biMaximize = 0x4 };
    Q_DECLARE_FLAGS(TBorderIcons, TBorderIcon)
    Q_FLAG(TBorderIcons)
    // poScreenCenter: centred on the screen at the first show.
    enum TPosition { poDesigned, poScreenCenter };
    Q_ENUM(TPosition)

    explicit TForm(QWidget* parent = nullptr);
    ~TForm() override;

    QString Caption() const { return windowTitle(); }
    // A new caption also renames the controls named after it for assistive technology.
    void SetCaption(const QString& caption);

    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle style);
    TBorderIcons BorderIcons() const { return borderIcons_; }
    void SetBorderIcons(TBorderIcons icons);
    TPosition Position() const { return position_; }
    void SetPosition(TPosition position) { position_ = position; }

    // Fixes the size of a single-border form, names its controls for assistive technology
    // and raises the create event; the application object does this once the form is built.
    void DoCreate();
    // The first time: raises the show event while still invisible, then centres the window if
    // asked and keeps it within the screen's available area. Then shows it in front, active.
    void Show();
    void Close() { close(); }
    // Raises the window to the top and activates it; a minimised window is restored first.
    // Activation puts the focus back where it was, or on the first control in tab order.
    void BringToFront();

    // The control of this window that has, or last had, the focus.
    QWidget* ActiveControl() const { return activeControl_; }

    // Works the accelerator of the control of this window whose caption marks character;
    // answers whether there was one.
    bool ActivateAccelerator(QChar character);

signals:
    void OnCreate(TObject* Sender);
    void OnShow(TObject* Sender);
    void OnClose(TObject* Sender, TCloseAction& Action);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyWindowFlags();
    const QScreen* screenOfForm() const;
    // The window's frame once it has one; before, the frame of the program's other windows.
    QMargins expectedFrame() const;
    void centreOnScreen();
    // A window larger than the screen's available area is made smaller, unless its size is
    // fixed, and the frame is moved inside the area so that the title bar and its buttons can
    // be reached.
    void keepWithinScreen();
    void focusMoved(QWidget* now);

    TBorderStyle borderStyle_ = bsSizeable;
    TBorderIcons borderIcons_ = TBorderIcons(biSystemMenu | biMinimize | biMaximize);
    TPosition position_ = poDesigned;
    bool shown_ = false;
    // Whether the window was last kept within the screen with the frame it has.
    bool framed_ = false;
    QPointer<QWidget> activeControl_;
    QMetaObject::Connection focusTracking_;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TForm::TBorderIcons)

// A key typed on a focused button: Enter answers true (the button acts as clicked), and a plain
// character works its window's accelerator, answering whether one took it.
bool ButtonKeyWorked(QWidget* button, QKeyEvent* event, const std::function<void()>& click);
