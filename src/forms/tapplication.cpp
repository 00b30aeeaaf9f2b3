/*
 * Sets up the application-wide services, owns the forms and runs the message loop. Forms enter
 * through adoptForm, are held by guarded pointers that turn null when a form is destroyed
 * elsewhere, and are deleted together after the loop or in the destructor. Events pass through
 * notify, which reports escaped standard exceptions and ends the loop once the main form's close
 * is accepted.
 */
#include "tapplication.h"

#include "taccessible.h"
#include "taltkeys.h"
#include "terrorreport.h"
#include "tform.h"
#include "thints.h"

#include <QEvent>
#include <QFont>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QToolTip>

#include <algorithm>

TApplication* Application = nullptr;

namespace {

// Layouts name the classic dialog font, which Linux desktops lack; a face with the same
// metrics keeps the captions inside their controls.
void substituteLayoutFonts()
{
    QFont::insertSubstitutions("MS Sans Serif", {"Liberation Sans", "Arial", "Helvetica"});
}

QIcon iconOf(const std::vector<QImage>& images)
{
    QIcon icon;
    for (const QImage& image : images)
        icon.addPixmap(QPixmap::fromImage(image));
    return icon;
}

}  // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv), hintStyle_(new THintStyle)
{
    Application = this;
    // The loop must not end just because no window is visible; notify ends it when the main form
    // closes.
    setQuitOnLastWindowClosed(false);
    setStyle(hintStyle_);
    installEventFilter(hintStyle_);
    // Qt runs the filter installed last first, so the Alt filter sees an event before the hint
    // style does.
    installEventFilter(new TAltKeys(this));
    substituteLayoutFonts();
    InstallAccessibleInterfaces();
}

TApplication::~TApplication()
{
    // Widgets must be gone before the QApplication base is destroyed. After Run the list is
    // already empty and this does nothing.
    destroyForms();
    Application = nullptr;
}

void TApplication::SetTitle(const QString& title)
{
    setApplicationName(title);
    for (const auto& form : forms_) {
        if (form)
            form->setWindowIconText(title);
    }
}

void TApplication::SetIcon(const std::vector<QImage>& images)
{
    iconImages_ = images;
    setWindowIcon(iconOf(iconImages_));
    for (const auto& form : forms_) {
        if (form)
            giveLargerIconImages(form);
    }
}

int TApplication::HintPause() const
{
    return hintStyle_->HintPause();
}

void TApplication::SetHintPause(int milliseconds)
{
    hintStyle_->SetHintPause(milliseconds);
}

void TApplication::adoptForm(TForm* form)
{
    forms_.emplace_back(form);
    giveLargerIconImages(form);
    form->setWindowIconText(Title());
    form->DoCreate();
    if (!mainForm_)
        mainForm_ = form;
    // Asking for the id creates the native window now, before the form is first shown.
    form->winId();
}

void TApplication::giveLargerIconImages(TForm* form) const
{
    // A form without an icon of its own already uses the application's icon.
    if (!form->testAttribute(Qt::WA_SetWindowIcon))
        return;
    QIcon icon = form->windowIcon();
    int ownLargest = 0;
    for (const QSize& size : icon.availableSizes())
        ownLargest = std::max(ownLargest, size.width());
    for (const QImage& image : iconImages_) {
        // Only wider images are added, so the form's own picture stays at its sizes: with a
        // largest own width of 32, images of 16, 32 and 48 add just the 48.
        if (image.width() > ownLargest)
            icon.addPixmap(QPixmap::fromImage(image));
    }
    form->setWindowIcon(icon);
}

int TApplication::Run()
{
    if (mainForm_)
        mainForm_->Show();
    const int exitCode = exec();
    QToolTip::hideText();
    for (const auto& form : forms_) {
        if (form)
            form->hide();
    }
    destroyForms();
    return exitCode;
}

void TApplication::Terminate()
{
    exit(0);
}

void TApplication::destroyForms()
{
    // A form that is already destroyed reads as null here, and deleting null does nothing.
    for (auto& form : forms_)
        delete form.data();
    forms_.clear();
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    bool handled = false;
    try {
        handled = QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ShowException(error);
        return false;
    }
    // A form that is being destroyed is a form no more: its close is no close of the main form.
    if (event->type() == QEvent::Close && event->isAccepted()) {
        // A close that the form refused, or turned into minimising, is not accepted and never gets
        // here. A form freed on closing is deleted later, so the receiver still exists.
        if (auto* form = qobject_cast<TForm*>(receiver); form && form == mainForm_)
            Terminate();
    }
    return handled;
}
