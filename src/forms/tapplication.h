#pragma once
// The application object: its title, the forms it owns (the first one created is the main
// window), the message loop, application-wide hints, Alt combinations that type nothing, and
// the standard error report.

#include "tform.h"

#include <QApplication>
#include <QImage>
#include <QPointer>
#include <QString>

#include <exception>
#include <functional>
#include <vector>
class THintStyle;

class TApplication : public QApplication {
    Q_OBJECT

public:
    // Hints are on for the whole application with these timings unless the program changes them.
    static constexpr int DefaultHintPause = 500;
    static constexpr int HintHidePause = 2500;

    TApplication(int& argc, char** argv);
    ~TApplication() override;

    // Nothing to prepare: the program registers no initialisation hook.
    void Initialize() {}

    // The text that the desktop shows for the application and the caption of the error report.
    QString Title() const { return applicationName(); }
    void SetTitle(const QString& title);

    // Milliseconds between the pointer coming to rest on a control and its hint appearing.
    int HintPause() const;
    void SetHintPause(int milliseconds);

    // Creates a form owned by the application and stores it in reference before its create
    // event is raised. The first form created becomes the main window.
    template <class Form>
    void CreateForm(Form*& reference)
    {
        auto* form = new Form();
        reference = form;
        adoptForm(form);
    }

    TForm* MainForm() const { return mainForm_; }

    // Shows the main window and dispatches messages until the application terminates; then
    // hides and destroys every form the application owns. Answers the exit code.
    int Run();
    // Ends the message loop after the current message.
    void Terminate();

    // Runs an event handler. An exception that escapes it is shown by ShowException and the
    // program goes on.
    void RaiseEvent(const std::function<void()>& handler);
    // The standard error report: a message box titled with the application title, an error
    // icon, an OK button and the message, with a full stop appended when its last character
    // sorts after ".".
    void ShowException(const std::exception& error);
    static QString ErrorReportText(const QString& message);

    bool notify(QObject* receiver, QEvent* event) override;

private:
    void adoptForm(TForm* form);
    // A form shows its own icon in its caption; desktops that want a larger picture of it (a
    // taskbar, a high-resolution screen) get the larger images of the program's icon.
    void giveLargerIconImages(TForm* form) const;
    void destroyForms();

    std::vector<QPointer<TForm>> forms_;
    QPointer<TForm> mainForm_;
    THintStyle* hintStyle_;  // owned by the application as its style
    std::vector<QImage> iconImages_;
};

// The one application object, as long as it exists.
extern TApplication* Application;
