#include "tapplication.h"

#include "taccessible.h"
#include "tform.h"
#include "thints.h"

#include <QDir>
#include <QFont>
#include <QIcon>
#include <QMessageBox>
#include <QToolTip>

TApplication* Application = nullptr;

namespace {

// Layouts name the classic dialog font, which Linux desktops lack; a face with the same
// metrics keeps the captions inside their controls.
void substituteLayoutFonts()
{
    QFont::insertSubstitutions("MS Sans Serif", {"Liberation Sans", "Arial", "Helvetica"});
}

// The program's icon, when its resources hold one: every image under ":/MAINICON".
QIcon mainIcon()
{
    QIcon icon;
    for (const QString& name : QDir(":/MAINICON").entryList(QDir::Files))
        icon.addFile(":/MAINICON/" + name);
    return icon;
}

}  // namespace

TApplication::TApplication(int& argc, char** argv)
    : QApplication(argc, argv), hintStyle_(new THintStyle)
{
    Application = this;
    setQuitOnLastWindowClosed(false);
    setStyle(hintStyle_);
    installEventFilter(hintStyle_);
    substituteLayoutFonts();
    setWindowIcon(mainIcon());
    InstallAccessibleInterfaces();
}

TApplication::~TApplication()
{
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
    form->setWindowIconText(Title());
    form->DoCreate();
    if (!mainForm_)
        mainForm_ = form;
    form->winId();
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
    for (auto& form : forms_)
        delete form.data();
    forms_.clear();
}

void TApplication::RaiseEvent(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::exception& error) {
        ShowException(error);
    }
}

QString TApplication::ErrorReportText(const QString& message)
{
    if (!message.isEmpty() && message.back() > QChar('.'))
        return message + '.';
    return message;
}

void TApplication::ShowException(const std::exception& error)
{
    QMessageBox box(QMessageBox::Critical, Title(), ErrorReportText(QString::fromUtf8(error.what())),
                    QMessageBox::Ok, activeWindow());
    box.exec();
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ShowException(error);
        return false;
    }
}
