#pragma once
// The fixture of the window tests: every test function gets a new main window from the
// application object, shown and active before the function runs unless the test class starts
// it itself (to script the start-up calls first, say).

#include "mainwindow.h"

#include <QObject>

#include <memory>

class WindowTest : public QObject {
    Q_OBJECT

protected:
    enum class Start { BeforeEachTest, ByTheTest };
    explicit WindowTest(Start start = Start::BeforeEachTest) : start_(start) {}

    Tfbrelox& form() { return window_->form(); }

    std::unique_ptr<MainWindow> window_;

protected slots:
    void init()
    {
        window_ = std::make_unique<MainWindow>();
        if (start_ == Start::BeforeEachTest)
            QVERIFY(window_->Start());
    }
    void cleanup() { window_.reset(); }

private:
    Start start_;
};
