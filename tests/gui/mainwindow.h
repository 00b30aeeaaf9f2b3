#pragma once
// What the window tests share: the application object and a main window started on the
// test output, with helpers to read what happened.

#include "breloxu.h"
#include "tapplication.h"
#include "testoutput.h"
#include "testports.h"

#include <QRegularExpression>
#include <QTest>

#include <memory>
#include <vector>

Q_DECLARE_METATYPE(std::vector<winmm::test::Call>)

// Runs a QtTest class with the program's application object, titled as the program titles it.
#define MIDITEST_GUI_MAIN(TestClass)                                                                                   \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        TApplication application(argc, argv);                                                                          \
        Application->SetTitle("MIDI Test");                                                                            \
        TestClass test;                                                                                                \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }

// A main window created by the application object, on the test output.
class MainWindow {
public:
    // Creates the window; scripts run before Start() apply to the start-up calls.
    MainWindow() : output_(std::make_unique<winmm::test::TestOutput>())
    {
        // The offscreen platform cannot stack windows or pass size limits on and says so;
        // any other warning (a handler the layout cannot bind, say) fails the test.
        QTest::failOnWarning(QRegularExpression("^(?!This plugin does not support).*"));
        Application->CreateForm(fbrelox);
    }
    ~MainWindow()
    {
        delete fbrelox;
        fbrelox = nullptr;
    }
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    winmm::test::TestOutput& output() { return *output_; }
    winmm::test::TestPorts& ports() { return ports_; }
    Tfbrelox& form() { return *fbrelox; }

    // Shows the window as the run step does and waits until it is active.
    bool Start()
    {
        fbrelox->Show();
        return QTest::qWaitForWindowActive(fbrelox);
    }

    std::vector<winmm::test::Call> calls() const
    {
        std::vector<winmm::test::Call> result;
        for (const auto& record : output_->records())
            result.push_back(record.call);
        return result;
    }

    QStringList memoLines() const
    {
        QStringList lines;
        for (int i = 0; i < fbrelox->mem->Lines.Count(); ++i)
            lines << fbrelox->mem->Lines[i];
        return lines;
    }

    // A key pressed and released on the window, as the keyboard does it: the release goes to
    // the control that has the focus by then.
    void type(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(fbrelox->windowHandle(), Qt::Key(key), modifiers);
    }

private:
    winmm::test::TestPorts ports_;
    std::unique_ptr<winmm::test::TestOutput> output_;
};
