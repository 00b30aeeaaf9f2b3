// The windows that the class library opens over the form: hints and the error report.
// The offscreen platform warns that it can neither stack these windows nor pass their size
// limits on; those warnings are expected here, and every other warning fails the test.

#include "windowtest.h"

#include <QApplication>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTimer>
#include <QToolTip>

#include <stdexcept>

using winmm::test::Call;

// Reads the error report as soon as it opens, and answers it with OK.
class ErrorReport {
public:
    ErrorReport()
    {
        QObject::connect(&poll_, &QTimer::timeout, [this] { answer(); });
        poll_.start(10);
        QTest::ignoreMessage(QtWarningMsg, "This plugin does not support propagateSizeHints()");
    }

    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;

private:
    void answer()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        poll_.stop();
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        buttons = box->standardButtons();
        box->button(QMessageBox::Ok)->click();
    }

    QTimer poll_;
};

class WindowDialogsTest : public WindowTest {
    Q_OBJECT

public:
    WindowDialogsTest() : WindowTest(Start::ByTheTest) {}

private slots:
    void init()
    {
        QTest::failOnWarning(QRegularExpression(".*"));
        WindowTest::init();
        QVERIFY(start());
    }

    void hintIsShownForHintedControlsOnly();
    void exceptionFromHandlerIsReportedAndProgramGoesOn();
    void exceptionFromShowIsReportedAndWindowComesUp();

private:
    // The window comes up in front, which the offscreen platform cannot do.
    bool start()
    {
        QTest::ignoreMessage(QtWarningMsg, "This plugin does not support raise()");
        return window_->Start();
    }
};

void WindowDialogsTest::hintIsShownForHintedControlsOnly()
{
    const QPoint over = form().sendb->rect().center();
    QHelpEvent onSend(QEvent::ToolTip, over, form().sendb->mapToGlobal(over));
    QTest::ignoreMessage(QtWarningMsg, "This plugin does not support raise()");
    QApplication::sendEvent(form().sendb, &onSend);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), "send command to midi");

    QHelpEvent onHelp(QEvent::ToolTip, over, form().helpb->mapToGlobal(over));
    QApplication::sendEvent(form().helpb, &onHelp);
    QTRY_VERIFY(!QToolTip::isVisible());
}

void WindowDialogsTest::exceptionFromHandlerIsReportedAndProgramGoesOn()
{
    connect(form().plm1b, &TButton::OnClick, this, [] { throw std::runtime_error("Out of notes"); });
    ErrorReport report;
    int exits = 0;
    connect(form().ded, &TEdit::OnExit, this, [&exits] { ++exits; });
    window_->type(Qt::Key_O, Qt::AltModifier);
    QCOMPARE(report.title, "MIDI Test");
    QCOMPARE(report.text, "Out of notes.");
    QCOMPARE(report.icon, QMessageBox::Critical);
    QCOMPARE(report.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(exits, 0);

    window_->output().clearRecords();
    form().sendb->Click();
    QVERIFY(window_->calls() == std::vector<Call>{Call::ShortMsg});
}

void WindowDialogsTest::exceptionFromShowIsReportedAndWindowComesUp()
{
    window_.reset();
    window_ = std::make_unique<MainWindow>();
    connect(&form(), &TForm::OnShow, this, [] { throw std::runtime_error("No show"); });
    ErrorReport report;
    QVERIFY(start());
    QCOMPARE(report.text, "No show.");
    QCOMPARE(form().ded->Text(), "090");
    QCOMPARE(QApplication::focusWidget(), form().ded);
}

MIDITEST_GUI_MAIN(WindowDialogsTest)
#include "window_dialogs_test.moc"
