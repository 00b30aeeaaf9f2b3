// The output control: where the next message goes, true as ports come and go and as choices
// change; the list it drops down, kept current while it is down; choosing a port is choosing
// it by name, as -p does; and what a screen reader learns of it.

#include "windowtest.h"

#include <QAccessible>
#include <QApplication>
#include <QMenu>
#include <QTimer>

namespace {

using winmm::OutputChoice;
using winmm::ReceivingPort;
using Route = winmm::OutputChoice::Route;

// The ports that the tests place on the test sequencer: client number, port number, client name,
// port name, and whether the port merely passes messages on. The tests set a list of them with
// setPorts, make a choice by calling chooseOutput or through the list that drops down, and then
// wait for the output control to follow.
const ReceivingPort midiThrough{14, 0, "Midi Through", "Midi Through Port-0", true};
const ReceivingPort interface {
    20, 0, "USB MIDI Interface", "USB MIDI Interface MIDI 1", false
};
// A second port of the same client, to tell a choice of the client from a choice of one port.
const ReceivingPort secondPort{20, 1, "USB MIDI Interface", "USB MIDI Interface MIDI 2", false};
// The same device as interface but under client number 24, as after being plugged in again: only
// the name still matches.
const ReceivingPort replugged{24, 0, "USB MIDI Interface", "USB MIDI Interface MIDI 1", false};

// Builds a port name from a client and an optional port number. The last part is the name as text:
// "USB MIDI Interface" with port 1 gives "USB MIDI Interface:1", without a port just the client.
winmm::PortName named(const std::string& client, std::optional<int> port = std::nullopt)
{
    return {client, port, port ? client + ":" + std::to_string(*port) : client};
}

}  // namespace

// Lets QtTest store these types in its data tables; addColumn and QFETCH need it.
Q_DECLARE_METATYPE(std::vector<ReceivingPort>)
Q_DECLARE_METATYPE(OutputChoice)

class OutputControlTest : public WindowTest {
    Q_OBJECT

private slots:
    void showsWhereTheNextMessageGoes_data();
    void showsWhereTheNextMessageGoes();
    void withoutSequencerSaysWhyNoPortCanBeChosen();
    void portChosenFromTheListIsFollowedByName();
    void listFollowsTheSequencerWhileItIsDown();
    void choicesOfTheList_data();
    void choicesOfTheList();
    void screenReaderHearsItsNameAndValue();
    void keysWorkAsOnAButton();
    void sitsBelowTheOtherControlsInTheGrownWindow();

private:
    // The menu is a child of the output control and must exist even while it is not shown, since
    // the result of findChild is dereferenced at once.
    QMenu& list() { return *form().outb->findChild<QMenu*>(); }
    QStringList entries();
    // Drops the list down from the keyboard and runs whileDown once it shows, then closes it
    // unless whileDown chose an entry.
    void dropDown(const std::function<void()>& whileDown, Qt::Key key = Qt::Key_Space);
    void chooseEntry(const QString& startingWith);
};

QStringList OutputControlTest::entries()
{
    QStringList texts;
    // A ticked entry gets "[x] " in front, so one comparison of strings covers text, order and
    // ticks.
    for (const QAction* action : list().actions())
        texts << (action->isChecked() ? "[x] " : "") + action->text();
    return texts;
}

void OutputControlTest::dropDown(const std::function<void()>& whileDown, Qt::Key key)
{
    // The key below is sent to the window and reaches the control that has the focus.
    form().outb->setFocus(Qt::TabFocusReason);
    bool ran = false;
    // Queued before the key is sent, because an open menu may run its own event loop and not
    // return until it closes. The timer then fires inside that loop.
    QTimer::singleShot(0, this, [&] {
        QTRY_VERIFY_WITH_TIMEOUT(list().isVisible(), 5000);  // returns from the lambda on failure
        whileDown();
        // Set after whileDown returns, so a list that never showed leaves it false and the check
        // below fails. A failed check inside whileDown returns from whileDown alone; the list is
        // still closed.
        ran = true;
        if (list().isVisible())
            list().close();
    });
    window_->type(key);
    QTRY_VERIFY(ran);
    QTRY_VERIFY(!list().isVisible());
}

void OutputControlTest::chooseEntry(const QString& startingWith)
{
    for (QAction* action : list().actions()) {
        if (action->text().startsWith(startingWith)) {
            // trigger works the entry without a click, which does not close the menu, so it is
            // closed explicitly. The search ends at the first match.
            action->trigger();
            list().close();
            return;
        }
    }
    // Names the entries that were there, so a failure shows what the list offered.
    QFAIL(qPrintable("no entry " + startingWith + " in " + entries().join(" | ")));
}

void OutputControlTest::showsWhereTheNextMessageGoes_data()
{
    QTest::addColumn<std::vector<ReceivingPort>>("ports");
    QTest::addColumn<OutputChoice>("choice");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("hint");
    const std::vector<ReceivingPort> both{midiThrough, interface};
    // A default choice is the mapper with no port named. Nothing receives, so the synthesizer
    // plays, and the hint shows the command without options.
    QTest::newRow("the mapper, nobody subscribed") << both << OutputChoice{} << "built-in synthesizer"
                                                   << "Start with this choice: miditest";
    QTest::newRow("the synthesizer alone") << both << OutputChoice{Route::Synthesizer, {}} << "built-in synthesizer"
                                           << "Start with this choice: miditest -s";
    // The control shows the port's current address, while the hint gives the name to pass to -p,
    // in single quotes because it contains spaces.
    QTest::newRow("a port that is there")
        << both << OutputChoice{Route::Mapper, {named("USB MIDI Interface")}} << "20:0 USB MIDI Interface"
        << "Start with this choice: miditest -p 'USB MIDI Interface'";
    // The name is kept while the port is away: the hint still has it, and the control says what
    // plays instead.
    QTest::newRow("a port that is away") << std::vector<ReceivingPort>{midiThrough}
                                         << OutputChoice{Route::Mapper, {named("USB MIDI Interface")}}
                                         << "USB MIDI Interface: away, the synthesizer plays"
                                         << "Start with this choice: miditest -p 'USB MIDI Interface'";
    // When both ports are there, the control shows their number instead of their names.
    QTest::newRow("two ports") << both
                               << OutputChoice{Route::Mapper, {named("Midi Through"), named("USB MIDI Interface")}}
                               << "2 receivers"
                               << "Start with this choice: miditest -p 'Midi Through,USB MIDI Interface'";
    // The name asks for port 1 of the interface, but the list has port 0 alone, so it counts as
    // away although the client is there. With one away, each choice is spelled out, in the order
    // chosen.
    QTest::newRow("one there, one away") << both
                                         << OutputChoice{Route::Mapper,
                                                         {named("USB MIDI Interface", 1), named("Midi Through")}}
                                         << "USB MIDI Interface:1: away, 14:0 Midi Through"
                                         << "Start with this choice: miditest -p 'USB MIDI Interface:1,Midi Through'";
}

void OutputControlTest::showsWhereTheNextMessageGoes()
{
    QFETCH(std::vector<ReceivingPort>, ports);
    QFETCH(OutputChoice, choice);
    QFETCH(QString, shown);
    QFETCH(QString, hint);
    window_->ports().setPorts(ports);
    winmm::chooseOutput(choice);
    // Changes reach the control through the event loop. Once the hint is right, the value must be
    // right too, without more waiting.
    QTRY_COMPARE(form().outb->Hint(), hint);
    QCOMPARE(form().outb->Value(), shown);
}

void OutputControlTest::withoutSequencerSaysWhyNoPortCanBeChosen()
{
    const std::string reason = "no ALSA sequencer: No such file or directory (load it with: sudo modprobe snd-seq)";
    window_->ports().removeSequencer(reason);
    QTRY_VERIFY(form().outb->Hint().startsWith(QString::fromStdString(reason)));
    QCOMPARE(form().outb->Value(), QString("built-in synthesizer"));
    dropDown([&] {
        // The two fixed choices and the reason, which stands where the ports would be and cannot
        // be chosen.
        QCOMPARE(entries().size(), 3);
        QCOMPARE(entries().last(), QString::fromStdString(reason));
        QVERIFY(!list().actions().last()->isEnabled());
    });
}

void OutputControlTest::portChosenFromTheListIsFollowedByName()
{
    window_->ports().setPorts({midiThrough, interface});
    dropDown([&] { chooseEntry("20:0"); });
    // The test ports record the choices made; picking one entry must make exactly one.
    QCOMPARE(window_->ports().choices().size(), std::size_t{1});
    const OutputChoice chosen = window_->ports().choices().back();
    QCOMPARE(chosen.route, Route::Mapper);
    QCOMPARE(chosen.ports.size(), std::size_t{1});
    QCOMPARE(chosen.ports[0].client, interface.clientName);
    // The choice holds the client's name without a port number. That is why it still matches when
    // the device returns as client 24 instead of 20.
    QVERIFY(!chosen.ports[0].port);
    QTRY_COMPARE(form().outb->Value(), QString("20:0 USB MIDI Interface"));

    window_->ports().setPorts({midiThrough});  // unplugged
    QTRY_COMPARE(form().outb->Value(), QString("USB MIDI Interface: away, the synthesizer plays"));
    window_->ports().setPorts({midiThrough, replugged});  // back under a new client number
    QTRY_COMPARE(form().outb->Value(), QString("24:0 USB MIDI Interface"));

    dropDown([&] { chooseEntry("24:0"); });  // ticked: chosen again, it is let go
    // Letting the port go leaves the mapper with no ports, which is again the built-in
    // synthesizer.
    QCOMPARE(window_->ports().choices().back().ports.size(), std::size_t{0});
    QTRY_COMPARE(form().outb->Value(), QString("built-in synthesizer"));
}

void OutputControlTest::listFollowsTheSequencerWhileItIsDown()
{
    window_->ports().setPorts({midiThrough});
    dropDown([&] {
        QVERIFY(!entries().join("|").contains("USB MIDI Interface"));
        window_->ports().setPorts({midiThrough, interface});  // plugged in while the list is down
        // The list is still open here, so the new entry must appear in the menu already shown, not
        // at its next opening.
        QTRY_VERIFY(entries().join("|").contains("20:0  USB MIDI Interface: USB MIDI Interface MIDI 1"));
    });
}

void OutputControlTest::choicesOfTheList_data()
{
    QTest::addColumn<OutputChoice>("choice");
    QTest::addColumn<QStringList>("entries");
    const QString mapper = "MIDI mapper: the port's receivers, else the built-in synthesizer";
    const QString synthesizer = "Built-in synthesizer alone";
    const QString heading = "Sequencer ports (each one ticked receives):";
    // The note in brackets belongs to ports that merely pass messages on, as midiThrough is
    // marked.
    const QString through = "14:0  Midi Through: Midi Through Port-0 (passes messages on, makes no sound by itself)";
    const QString first = "20:0  USB MIDI Interface: USB MIDI Interface MIDI 1";
    const QString second = "20:1  USB MIDI Interface: USB MIDI Interface MIDI 2";
    QTest::newRow("the mapper") << OutputChoice{}
                                << QStringList{"[x] " + mapper, synthesizer, heading, through, first, second};
    QTest::newRow("the synthesizer alone")
        << OutputChoice{Route::Synthesizer, {}}
        << QStringList{mapper, "[x] " + synthesizer, heading, through, first, second};
    // Port 1 is named, so 20:1 is ticked and 20:0 is not. The name "gone" matches no port, so it
    // gets a ticked entry of its own after the ports.
    QTest::newRow("two ports, one away") << OutputChoice{Route::Mapper, {named("USB MIDI Interface", 1), named("gone")}}
                                         << QStringList{mapper, synthesizer,     heading,         through,
                                                        first,  "[x] " + second, "[x] gone: away"};
}

void OutputControlTest::choicesOfTheList()
{
    QFETCH(OutputChoice, choice);
    QFETCH(QStringList, entries);
    window_->ports().setPorts({midiThrough, interface, secondPort});
    winmm::chooseOutput(choice);
    // QFETCH declares a local variable named entries that hides the method, hence this->.
    dropDown([&] { QCOMPARE(this->entries(), entries); });
}

void OutputControlTest::screenReaderHearsItsNameAndValue()
{
    QAccessible::setActive(true);
    // Switches accessibility off again on every way out, including a failed check that returns
    // early.
    const auto inactive = qScopeGuard([] { QAccessible::setActive(false); });
    window_->ports().setPorts({interface});
    winmm::chooseOutput({Route::Mapper, {named("USB MIDI Interface")}});
    QTRY_COMPARE(form().outb->Value(), QString("20:0 USB MIDI Interface"));
    QAccessibleInterface* control = QAccessible::queryAccessibleInterface(form().outb);
    QVERIFY(control != nullptr);
    QCOMPARE(control->role(), QAccessible::ComboBox);
    QCOMPARE(control->text(QAccessible::Name), QString("Output"));
    QCOMPARE(control->text(QAccessible::Value), QString("20:0 USB MIDI Interface"));
    // The description is the control's hint, so the command for this choice is read out as well.
    QCOMPARE(control->text(QAccessible::Description), form().outb->Hint());
    QAccessibleTextInterface* text = control->textInterface();
    QVERIFY(text != nullptr);
    // The same value is available through the text interface, from the first character to the
    // last.
    QCOMPARE(text->text(0, text->characterCount()), QString("20:0 USB MIDI Interface"));
    // Assistive technology can drop the list down through this action, without keys or mouse.
    QVERIFY(control->actionInterface()->actionNames().contains(QAccessibleActionInterface::showMenuAction()));
}

void OutputControlTest::keysWorkAsOnAButton()
{
    // Return drops the list down as Space does in the other tests. Nothing is chosen, so dropDown
    // closes it again.
    dropDown([] {}, Qt::Key_Return);
    // The offscreen platform, having no window manager, gives the window no activation back
    // after a popup.
    form().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form()));
    QTRY_COMPARE(QApplication::focusWidget(), form().outb);
    // Calls made before this point are dropped, so the comparison below sees those of the R key
    // alone.
    window_->output().clearRecords();
    window_->type(Qt::Key_R);  // a plain letter works the window's accelerator: Reset
    using winmm::test::Call;
    // The exact order counts: the output is closed and opened again, then the volume is set, then
    // the reset is sent.
    QCOMPARE(window_->calls(), (std::vector<Call>{Call::Close, Call::Open, Call::SetVolume, Call::Reset}));
    // The accelerator works its button without taking the focus from the output control.
    QCOMPARE(QApplication::focusWidget(), form().outb);
}

void OutputControlTest::sitsBelowTheOtherControlsInTheGrownWindow()
{
    // Starting at 258 with a height of 25, the control takes rows 258 to 282.
    QCOMPARE(form().outb->geometry(), QRect(5, 258, 326, 25));
    for (const QWidget* control : form().findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Hidden controls may lie anywhere. The visible ones must end above row 258, and the name
        // of the first one that does not is reported.
        if (control != form().outb && control->isVisible())
            QVERIFY2(control->geometry().bottom() < form().outb->geometry().top(), qPrintable(control->objectName()));
    }
    // Row 282 must lie inside the window, so the window has to be at least 283 high.
    QVERIFY(form().outb->geometry().bottom() < form().height());
}

MIDITEST_GUI_MAIN(OutputControlTest)
#include "output_control_test.moc"
