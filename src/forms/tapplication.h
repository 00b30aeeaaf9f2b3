#pragma once
// The application object: its title, the forms it owns (the first one created is the main
// window), the program's icon, the message loop, application-wide hints, Alt combinations that
// type nothing, and the standard error report for what escapes the message loop.

#include "tform.h"
#include "thints.h"

#include <QApplication>
#include <QImage>
#include <QPointer>
#include <QString>

#include <vector>

class TApplication : public QApplication {
    Q_OBJECT

public:
    static constexpr int DefaultHintPause = THintStyle::DefaultHintPause;

    TApplication(int& argc, char** argv);
    ~TApplication() override;

    // Nothing to prepare: the program registers no initialisation hook.
    void Initialize() {}

    // The text that the desktop shows for the application and the caption of the error report.
    QString Title() const { return applicationName(); }
    void SetTitle(const QString& title);

    // The program's icon, in every size it has: the application's icon, and the larger images
    // for forms that show an icon of their own in their caption.
    void SetIcon(const std::vector<QImage>& images);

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

    // An exception that escapes an event is shown in the standard error report and the
    // program goes on; the main form closed ends the message loop.
    bool notify(QObject* receiver, QEvent* event) override;

private:
    void adoptForm(TForm* form);
    // A form with an icon of its own shows it in its caption; desktops that want a larger
    // picture of it (a taskbar, a high-resolution screen) get the larger images of the
    // program's icon.
    void giveLargerIconImages(TForm* form) const;
    void destroyForms();

    std::vector<QPointer<TForm>> forms_;
    QPointer<TForm> mainForm_;
    THintStyle* hintStyle_;  // owned by the application as its style
    std::vector<QImage> iconImages_;
};

// The one application object, as long as it exists.
extern TApplication* Application;
