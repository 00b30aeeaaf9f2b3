// The main window at the keyboard and the mouse: tab order, accelerators, keys on buttons, and
// the focus events of the byte fields.

#include "windowtest.h"

#include "helpu.h"

#include <QApplication>
#include <QScopeGuard>

using winmm::test::Call;

// Each test drives the started window with synthetic keys and clicks, then reads back which widget
// has focus, what the fields show and which MIDI calls the output recorded. The tests lean on ded
// having focus at the outset with its whole text selected, so the first typed character replaces
// 090. Tests that check calls clear the records just before the action they measure, because
// starting the window already makes calls of its own. Slots ending in _data fill the table for the
// slot of the same name.
class WindowKeyboardTest : public WindowTest {
    Q_OBJECT

private slots:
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
};

// Focus starts in ded and the ring has eleven stops, so the eleventh Tab must land on ded again.
// mem isn't one of them.
void WindowKeyboardTest::tabVisitsStopsAndWraps()
{
    QStringList visited;
    for (int i = 0; i < 11; ++i) {
        window_->type(Qt::Key_Tab);
        visited << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(visited,
             QStringList({"ved", "ned", "sendb", "rsmdb", "plm1b", "stm1b", "hne", "dne", "helpb", "outb", "ded"}));
}

void WindowKeyboardTest::shiftTabGoesBack()
{
    QStringList visited;
    for (int i = 0; i < 11; ++i) {
        window_->type(Qt::Key_Backtab, Qt::ShiftModifier);
        visited << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(visited,
             QStringList({"outb", "helpb", "dne", "hne", "stm1b", "plm1b", "rsmdb", "sendb", "ned", "ved", "ded"}));
}

// Tab skips mem, yet mem keeps a place in the chain between stm1b and hne: leaving it forwards
// reaches hne, backwards stm1b. Tab pressed inside it has to move focus instead of inserting a tab
// character.
void WindowKeyboardTest::memoTakesClickFocusAndTabGoesOn()
{
    // A scroll area takes its mouse events on the viewport, so the click goes there and not to mem
    // itself.
    QTest::mouseClick(form().mem->viewport(), Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), form().mem);
    window_->type(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form().hne);
    QTest::mouseClick(form().mem->viewport(), Qt::LeftButton);
    window_->type(Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), form().stm1b);
}

void WindowKeyboardTest::accelerators_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<std::vector<Call>>("calls");
    QTest::newRow("Alt+M sends") << int(Qt::Key_M) << std::vector<Call>{Call::ShortMsg};
    QTest::newRow("Alt+O plays") << int(Qt::Key_O) << std::vector<Call>{Call::ShortMsg};
    QTest::newRow("Alt+F stops") << int(Qt::Key_F) << std::vector<Call>{Call::ShortMsg};
    QTest::newRow("Alt+R resets") << int(Qt::Key_R)
                                  << std::vector<Call>{Call::Close, Call::Open, Call::SetVolume, Call::Reset};
}

// An accelerator clicks its button without moving focus. The half-typed c1 is therefore not
// committed: the text isn't padded to 0C1 and MidiMsg[0] keeps 0x90.
void WindowKeyboardTest::accelerators()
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

// The digits come from the & in the group box captions. Leaving reports from the inside out and
// entering from the outside in: ded, p0gb, then p1gb, ved. Alt+0 aims at the field that already
// has focus, so it must raise no event.
void WindowKeyboardTest::groupBoxAcceleratorsEnterFields_data()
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

void WindowKeyboardTest::groupBoxAcceleratorsEnterFields()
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
    // The name check above has settled that focus is in one of the three edits, which makes the
    // cast valid.
    QVERIFY(static_cast<TEdit*>(QApplication::focusWidget())->hasSelectedText());
}

void WindowKeyboardTest::altWithoutAcceleratorTypesNothing_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("helpOpen");
    QTest::addColumn<QString>("text");
    // QTest checks each streamed value's type against its column, and a bare Qt::AltModifier is
    // the enum, not Qt::KeyboardModifiers. That is also why the keys are cast to int.
    const Qt::KeyboardModifiers alt = Qt::AltModifier;
    QTest::newRow("Alt+X in byte 00") << "ded" << int(Qt::Key_X) << alt << false << "090";
    QTest::newRow("Alt+Shift+X in byte 00") << "ded" << int(Qt::Key_X) << (alt | Qt::ShiftModifier) << false << "090";
    // H belongs to helpb, but that button is disabled while help is open, so here Alt+H finds no
    // accelerator.
    QTest::newRow("Alt+H in byte 00, help open") << "ded" << int(Qt::Key_H) << alt << true << "090";
    QTest::newRow("Alt+X in the hex converter") << "hne" << int(Qt::Key_X) << alt << false << "000";
    QTest::newRow("Alt+X in the memo") << "mem" << int(Qt::Key_X) << alt << false << "";
    // The two rows without Alt are the counter-check: the same key does reach the control, so
    // unchanged text in the rows above is due to Alt.
    QTest::newRow("X alone in byte 00 types") << "ded" << int(Qt::Key_X) << Qt::KeyboardModifiers() << false << "x";
    QTest::newRow("X alone in the memo types") << "mem" << int(Qt::Key_X) << Qt::KeyboardModifiers() << false << "x";
}

void WindowKeyboardTest::altWithoutAcceleratorTypesNothing()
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
    // The guard also runs when a later check fails and returns early. Clearing the pointer keeps
    // the next row from meeting a deleted window.
    const auto deleteHelp = qScopeGuard([] {
        delete ::helpf;
        ::helpf = nullptr;
    });
    QWidget* field = form().findChild<QWidget*>(control);
    // The open help disables its button, whose focus goes on to the next control.
    if (auto* edit = qobject_cast<TEdit*>(field); edit && (edit != form().ded || helpOpen)) {
        // With the Tab reason a line edit selects its whole text, as it does for a user. Without
        // help, ded is skipped because it still has its focus and selection from the start.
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

// On a focused button a letter works as an accelerator even without Alt, while in an edit it is
// text. The test crosses from one to the other: O plays and leaves focus on sendb, then 0 enters
// ded through the caption of p0gb.
void WindowKeyboardTest::plainLetterOnFocusedButton()
{
    form().sendb->setFocus(Qt::TabFocusReason);
    window_->output().clearRecords();
    window_->type(Qt::Key_O);
    QVERIFY(window_->calls() == std::vector<Call>{Call::ShortMsg});
    // The word is packed from the lowest byte up: 0x91, 0x31, 0x80.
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

void WindowKeyboardTest::enterAndSpaceClickFocusedButton_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("Space") << int(Qt::Key_Space);
}

void WindowKeyboardTest::enterAndSpaceClickFocusedButton()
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

// The mouse press takes focus from ned, whose exit stores 7F and pads the text to 07F, and only
// then does the click send. In the opposite order the word would still carry the old third byte,
// as 0x00803690.
void WindowKeyboardTest::mouseClickExitsFieldBeforeClick()
{
    form().ned->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(form().ned, "7F");
    window_->output().clearRecords();
    QTest::mouseClick(form().sendb, Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), form().sendb);
    QCOMPARE(form().ned->Text(), "07F");
    QCOMPARE(window_->output().records().at(0).value, DWORD{0x007F3690});
}

void WindowKeyboardTest::disabledButtonIgnoresClickAndAccelerator()
{
    form().sendb->SetEnabled(false);
    window_->output().clearRecords();
    QTest::mouseClick(form().sendb, Qt::LeftButton);
    window_->type(Qt::Key_M, Qt::AltModifier);
    // Plain letters act as accelerators only from a button, so focus leaves ded before the third
    // attempt. Enabling sendb afterwards and repeating Alt+M shows that the silence came from the
    // disabled state.
    form().rsmdb->setFocus(Qt::TabFocusReason);
    window_->type(Qt::Key_M);
    QVERIFY(window_->calls().empty());
    form().sendb->SetEnabled(true);
    window_->type(Qt::Key_M, Qt::AltModifier);
    QVERIFY(window_->calls() == std::vector<Call>{Call::ShortMsg});
}

// Only focus moves within the window count as enter or exit. An exit on the way to the other
// window would have rewritten the uncommitted c1 as 0C1.
void WindowKeyboardTest::noExitOrEnterOnWindowSwitch()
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

// Text takes effect in three ways: Enter commits ded while focus stays there, leaving ved commits
// it, and the two converter fields update each other as soon as text is typed.
void WindowKeyboardTest::fieldEventsReachTheirHandlers()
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
    // A click places the cursor without selecting, so the old 255 has to be selected or the new
    // digits would be added to it.
    form().dne->selectAll();
    QTest::keyClicks(form().dne, "4096");
    QCOMPARE(form().hne->Text(), "1000");
}

MIDITEST_GUI_MAIN(WindowKeyboardTest)
#include "window_keyboard_test.moc"
