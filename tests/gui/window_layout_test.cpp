// The main window's controls, tab order, accelerators, focus events and hints.

#include "mainwindow.h"

#include "helpu.h"
#include "thints.h"

#include <QApplication>
#include <QScopeGuard>
#include <QFontInfo>

using winmm::test::Call;

class WindowLayoutTest : public QObject {
    Q_OBJECT

private slots:
    void init() { window_ = std::make_unique<MainWindow>(); QVERIFY(window_->Start()); }
    void cleanup() { window_.reset(); }

    void controls_data();
    void controls();
    void tabVisitsStopsAndWraps();
    void shiftTabGoesBack();
    void memoTakesClickFocusAndTabGoesOn();
    void accelerators_data();
    void accelerators();
    void groupBoxAcceleratorsEnterFields_data();
    void groupBoxAcceleratorsEnterFields();
    void altWithoutAcceleratorTypesNothing_data();
    void altWithoutAcceleratorTypesNothing();
    void plainLetterOnFocusedButton();
    void enterAndSpaceClickFocusedButton_data();
    void enterAndSpaceClickFocusedButton();
    void mouseClickExitsFieldBeforeClick();
    void disabledButtonIgnoresClickAndAccelerator();
    void noExitOrEnterOnWindowSwitch();
    void fieldEventsReachTheirHandlers();
    void hintAt_data();
    void hintAt();

private:
    Tfbrelox& form() { return window_->form(); }

    std::unique_ptr<MainWindow> window_;
};

void WindowLayoutTest::controls_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<bool>("showsHint");
    QTest::addColumn<bool>("tabStop");

    QTest::newRow("mem") << "TMemo" << "Tfbrelox" << QRect(5, 10, 326, 106) << "" << "errors list" << true << false;
    QTest::newRow("lal") << "TLabel" << "Tfbrelox" << QRect(5, 120, 326, 36) << "O.K." << "last error" << true << false;
    QTest::newRow("p0gb") << "TGroupBox" << "Tfbrelox" << QRect(5, 165, 86, 50) << " byte 0&0 hex  " << "midi command part 00" << true << false;
    QTest::newRow("ded") << "TEdit" << "p0gb" << QRect(25, 19, 51, 21) << "090" << "midi command" << true << true;
    QTest::newRow("p1gb") << "TGroupBox" << "Tfbrelox" << QRect(100, 165, 86, 50) << " byte 0&1 hex " << "midi command part 01" << true << false;
    QTest::newRow("ved") << "TEdit" << "p1gb" << QRect(25, 19, 51, 21) << "036" << "midi parameter 1" << true << true;
    QTest::newRow("p2gb") << "TGroupBox" << "Tfbrelox" << QRect(195, 165, 86, 50) << " byte 0&2 hex " << "midi command part 02" << true << false;
    QTest::newRow("ned") << "TEdit" << "p2gb" << QRect(25, 19, 51, 21) << "080" << "midi parameter 2" << true << true;
    QTest::newRow("hne") << "TEdit" << "Tfbrelox" << QRect(290, 170, 41, 21) << "000" << "hexa number here" << true << true;
    QTest::newRow("dne") << "TEdit" << "Tfbrelox" << QRect(290, 195, 41, 21) << "000" << "decimal number here" << true << true;
    QTest::newRow("sendb") << "TButton" << "Tfbrelox" << QRect(5, 225, 106, 25) << "Send to &MIDI" << "send command to midi" << true << true;
    QTest::newRow("rsmdb") << "TButton" << "Tfbrelox" << QRect(115, 225, 56, 25) << "&Reset" << "reset midi mapper" << true << true;
    QTest::newRow("plm1b") << "TButton" << "Tfbrelox" << QRect(175, 225, 51, 25) << "&On 01" << "on note on midi chanel 01 (play)" << true << true;
    QTest::newRow("stm1b") << "TButton" << "Tfbrelox" << QRect(230, 225, 51, 25) << "O&ff 01" << "off note on midi chanel 01 (stop)" << true << true;
    QTest::newRow("helpb") << "TButton" << "Tfbrelox" << QRect(285, 225, 46, 25) << "&Help" << "" << false << true;
}

void WindowLayoutTest::controls()
{
    QFETCH(QString, kind);
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);
    QFETCH(QString, caption);
    QFETCH(QString, hint);
    QFETCH(bool, showsHint);
    QFETCH(bool, tabStop);

    auto* control = form().findChild<QWidget*>(QTest::currentDataTag());
    QVERIFY(control);
    QCOMPARE(control->metaObject()->className(), kind);
    QCOMPARE(control->parentWidget()->objectName(), parent);
    QCOMPARE(control->geometry(), geometry);
    const char* captionProperty = kind == "TGroupBox" ? "title" : kind == "TMemo" ? "plainText" : "text";
    QCOMPARE(control->property(captionProperty).toString(), caption);
    QCOMPARE(control->toolTip(), hint);
    QCOMPARE(ShowsHint(control), showsHint);
    QCOMPARE(bool(control->focusPolicy() & Qt::TabFocus), tabStop);
    QCOMPARE(control->font().family(), "MS Sans Serif");
    QCOMPARE(control->font().pointSize(), 8);
    // Linux has no face of that name: the one drawn must keep the caption inside the control.
    QCOMPARE(QFontInfo(control->font()).family(), "Liberation Sans");
    QString drawn = caption;
    drawn.remove('&');
    QVERIFY(control->fontMetrics().horizontalAdvance(drawn) < geometry.width() - 4);
}

void WindowLayoutTest::tabVisitsStopsAndWraps()
{
    QStringList visited;
    for (int i = 0; i < 10; ++i) {
        window_->type(Qt::Key_Tab);
        visited << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(visited, QStringList({"ved", "ned", "sendb", "rsmdb", "plm1b", "stm1b", "hne", "dne",
                                   "helpb", "ded"}));
}

void WindowLayoutTest::shiftTabGoesBack()
{
    QStringList visited;
    for (int i = 0; i < 10; ++i) {
        window_->type(Qt::Key_Backtab, Qt::ShiftModifier);
        visited << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(visited, QStringList({"helpb", "dne", "hne", "stm1b", "plm1b", "rsmdb", "sendb", "ned",
                                   "ved", "ded"}));
}

void WindowLayoutTest::memoTakesClickFocusAndTabGoesOn()
{
    QTest::mouseClick(form().mem->viewport(), Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), form().mem);
    window_->type(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form().hne);
    QTest::mouseClick(form().mem->viewport(), Qt::LeftButton);
    window_->type(Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), form().stm1b);
}

void WindowLayoutTest::accelerators_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<std::vector<Call>>("calls");
    QTest::newRow("Alt+M sends") << int(Qt::Key_M) << std::vector<Call>{Call::ShortMsg};
    QTest::newRow("Alt+O plays") << int(Qt::Key_O) << std::vector<Call>{Call::ShortMsg};
    QTest::newRow("Alt+F stops") << int(Qt::Key_F) << std::vector<Call>{Call::ShortMsg};
    QTest::newRow("Alt+R resets")
        << int(Qt::Key_R) << std::vector<Call>{Call::Close, Call::Open, Call::SetVolume, Call::Reset};
}

void WindowLayoutTest::accelerators()
{
    QFETCH(int, key);
    QFETCH(std::vector<Call>, calls);
    window_->output().clearRecords();
    QTest::keyClicks(form().ded, "c1");
    window_->type(key, Qt::AltModifier);
    QVERIFY(window_->calls() == calls);
    QCOMPARE(QApplication::focusWidget(), form().ded);
    QCOMPARE(form().ded->Text(), "c1");
    QCOMPARE(MidiMsg[0], 0x90);
}

void WindowLayoutTest::groupBoxAcceleratorsEnterFields_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QStringList>("events");
    QTest::newRow("Alt+1") << int(Qt::Key_1) << "ved"
                           << QStringList({"exit ded", "exit p0gb", "enter p1gb", "enter ved"});
    QTest::newRow("Alt+2") << int(Qt::Key_2) << "ned"
                           << QStringList({"exit ded", "exit p0gb", "enter p2gb", "enter ned"});
    QTest::newRow("Alt+0") << int(Qt::Key_0) << "ded" << QStringList();
}

void WindowLayoutTest::groupBoxAcceleratorsEnterFields()
{
    QFETCH(int, key);
    QFETCH(QString, field);
    QFETCH(QStringList, events);
    QStringList seen;
    for (auto* control : {form().ded, form().ved, form().ned}) {
        connect(control, &TEdit::OnEnter, this, [&seen, control] { seen << "enter " + control->objectName(); });
        connect(control, &TEdit::OnExit, this, [&seen, control] { seen << "exit " + control->objectName(); });
    }
    for (auto* box : {form().p0gb, form().p1gb, form().p2gb}) {
        connect(box, &TGroupBox::OnEnter, this, [&seen, box] { seen << "enter " + box->objectName(); });
        connect(box, &TGroupBox::OnExit, this, [&seen, box] { seen << "exit " + box->objectName(); });
    }
    window_->type(key, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget()->objectName(), field);
    QCOMPARE(seen, events);
    QVERIFY(static_cast<TEdit*>(QApplication::focusWidget())->hasSelectedText());
}

void WindowLayoutTest::altWithoutAcceleratorTypesNothing_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("helpOpen");
    QTest::addColumn<QString>("text");
    const Qt::KeyboardModifiers alt = Qt::AltModifier;
    QTest::newRow("Alt+X in byte 00") << "ded" << int(Qt::Key_X) << alt << false << "090";
    QTest::newRow("Alt+Shift+X in byte 00") << "ded" << int(Qt::Key_X) << (alt | Qt::ShiftModifier) << false << "090";
    QTest::newRow("Alt+H in byte 00, help open") << "ded" << int(Qt::Key_H) << alt << true << "090";
    QTest::newRow("Alt+X in the hex converter") << "hne" << int(Qt::Key_X) << alt << false << "000";
    QTest::newRow("Alt+X in the memo") << "mem" << int(Qt::Key_X) << alt << false << "";
    QTest::newRow("X alone in byte 00 types") << "ded" << int(Qt::Key_X) << Qt::KeyboardModifiers() << false << "x";
    QTest::newRow("X alone in the memo types") << "mem" << int(Qt::Key_X) << Qt::KeyboardModifiers() << false << "x";
}

void WindowLayoutTest::altWithoutAcceleratorTypesNothing()
{
    QFETCH(QString, control);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, helpOpen);
    QFETCH(QString, text);
    if (helpOpen) {
        QTest::mouseClick(form().helpb, Qt::LeftButton);
        QVERIFY(QTest::qWaitForWindowActive(::helpf));
        form().BringToFront();
        QVERIFY(QTest::qWaitForWindowActive(&form()));
    }
    const auto deleteHelp = qScopeGuard([] {
        delete ::helpf;
        ::helpf = nullptr;
    });
    QWidget* field = form().findChild<QWidget*>(control);
    if (auto* edit = qobject_cast<TEdit*>(field); edit && edit != form().ded) {
        edit->setFocus(Qt::TabFocusReason);
    } else if (field == form().mem) {
        QTest::mouseClick(form().mem->viewport(), Qt::LeftButton);
    }
    QCOMPARE(QApplication::focusWidget(), field);
    window_->output().clearRecords();
    window_->type(key, modifiers);
    const auto* edit = qobject_cast<TEdit*>(field);
    QCOMPARE(edit ? edit->Text() : form().mem->Text(), text);
    QVERIFY(window_->calls().empty());
    QCOMPARE(QApplication::focusWidget(), field);
}

void WindowLayoutTest::plainLetterOnFocusedButton()
{
    form().sendb->setFocus(Qt::TabFocusReason);
    window_->output().clearRecords();
    window_->type(Qt::Key_O);
    QVERIFY(window_->calls() == std::vector<Call>{Call::ShortMsg});
    QCOMPARE(window_->output().records()[0].value, DWORD{0x00803191});
    QCOMPARE(QApplication::focusWidget(), form().sendb);

    int entered = 0;
    connect(form().ded, &TEdit::OnEnter, this, [&entered] { ++entered; });
    window_->type(Qt::Key_0);
    QCOMPARE(QApplication::focusWidget(), form().ded);
    QCOMPARE(entered, 1);

    window_->output().clearRecords();
    window_->type(Qt::Key_O);  // typed into the field, not an accelerator
    QVERIFY(window_->calls().empty());
    QCOMPARE(form().ded->Text(), "o");
}

void WindowLayoutTest::enterAndSpaceClickFocusedButton_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("Space") << int(Qt::Key_Space);
}

void WindowLayoutTest::enterAndSpaceClickFocusedButton()
{
    QFETCH(int, key);
    form().stm1b->setFocus(Qt::TabFocusReason);
    window_->output().clearRecords();
    window_->type(key);
    QVERIFY(window_->calls() == std::vector<Call>{Call::ShortMsg});
    QCOMPARE(window_->output().records()[0].value, DWORD{0x00003181});

    // In an edit, Enter and Escape click no button.
    form().hne->setFocus(Qt::TabFocusReason);
    window_->output().clearRecords();
    window_->type(Qt::Key_Return);
    window_->type(Qt::Key_Escape);
    QVERIFY(window_->calls().empty());
}

void WindowLayoutTest::mouseClickExitsFieldBeforeClick()
{
    form().ned->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(form().ned, "7F");
    window_->output().clearRecords();
    QTest::mouseClick(form().sendb, Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), form().sendb);
    QCOMPARE(form().ned->Text(), "07F");
    QCOMPARE(window_->output().records().at(0).value, DWORD{0x007F3690});
}

void WindowLayoutTest::disabledButtonIgnoresClickAndAccelerator()
{
    form().sendb->SetEnabled(false);
    window_->output().clearRecords();
    QTest::mouseClick(form().sendb, Qt::LeftButton);
    window_->type(Qt::Key_M, Qt::AltModifier);
    form().rsmdb->setFocus(Qt::TabFocusReason);
    window_->type(Qt::Key_M);
    QVERIFY(window_->calls().empty());
    form().sendb->SetEnabled(true);
    window_->type(Qt::Key_M, Qt::AltModifier);
    QVERIFY(window_->calls() == std::vector<Call>{Call::ShortMsg});
}

void WindowLayoutTest::noExitOrEnterOnWindowSwitch()
{
    QTest::keyClicks(form().ded, "c1");
    int events = 0;
    connect(form().ded, &TEdit::OnEnter, this, [&events] { ++events; });
    connect(form().ded, &TEdit::OnExit, this, [&events] { ++events; });
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    form().BringToFront();
    QVERIFY(QTest::qWaitForWindowActive(&form()));
    QCOMPARE(QApplication::focusWidget(), form().ded);
    QCOMPARE(events, 0);
    QCOMPARE(form().ded->Text(), "c1");
}

void WindowLayoutTest::fieldEventsReachTheirHandlers()
{
    QTest::keyClicks(form().ded, "c1");
    window_->type(Qt::Key_Return);
    QCOMPARE(MidiMsg[0], 0xC1);
    QCOMPARE(form().ded->Text(), "0C1");

    window_->type(Qt::Key_Tab);
    QTest::keyClicks(form().ved, "7");
    window_->type(Qt::Key_Tab);
    QCOMPARE(MidiMsg[1], 0x07);
    QCOMPARE(form().ved->Text(), "007");

    form().hne->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(form().hne, "ff");
    QCOMPARE(form().dne->Text(), "255");
    QTest::mouseClick(form().dne, Qt::LeftButton);
    form().dne->selectAll();
    QTest::keyClicks(form().dne, "4096");
    QCOMPARE(form().hne->Text(), "1000");
}

void WindowLayoutTest::hintAt_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<QString>("hint");
    QTest::newRow("on sendb") << "sendb" << QPoint(50, 12) << "send command to midi";
    QTest::newRow("on ded") << "ded" << QPoint(20, 10) << "midi command";
    QTest::newRow("frame of p0gb beside ded") << "p0gb" << QPoint(10, 30) << "midi command part 00";
    QTest::newRow("inside mem") << "mem" << QPoint(100, 50) << "errors list";
    QTest::newRow("on helpb") << "helpb" << QPoint(20, 12) << "";
    QTest::newRow("window background") << "Tfbrelox" << QPoint(334, 160) << "";
}

void WindowLayoutTest::hintAt()
{
    QFETCH(QString, control);
    QFETCH(QPoint, position);
    QFETCH(QString, hint);
    auto* widget = control == "Tfbrelox" ? &form() : form().findChild<QWidget*>(control);
    QWidget* under = form().childAt(widget->mapTo(&form(), position));
    QCOMPARE(HintAt(under ? under : &form()), hint);
}

MIDITEST_GUI_MAIN(WindowLayoutTest)
#include "window_layout_test.moc"
