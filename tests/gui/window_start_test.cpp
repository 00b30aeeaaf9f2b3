// The main window coming up: what runs, in which order, what it calls and what the user sees.

#include "mainwindow.h"

#include "thints.h"

#include <QApplication>
#include <QStyle>

using winmm::test::Call;

// Each test builds its own MainWindow, so it can look at the state between construction and Start,
// or connect to signals before the window is shown. Construction sets the hint pause and makes no
// MIDI call; showing opens the mapper, sets the volume and then puts the focus into ded. The tests
// read this back from the output's records, the global MidiHandle and MidiMsg, and the form.
class WindowStartTest : public QObject {
    Q_OBJECT

private slots:
    void createSetsHintPauseBeforeShow();
    void showOpensMapperAndSetsVolume();
    void dedEnterRunsOnceAfterShow();
    void textsAfterStart();
    void focusAndSelection();
    void captionAndApplicationName();
    void windowIsFixedAndHasNoMaximiseBox();
    void minimiseAndRestoreDoNotShowAgain();
};

void WindowStartTest::createSetsHintPauseBeforeShow()
{
    // Earlier tests in this process may have left the pause at 10, so it is put back first;
    // otherwise the check could pass without the window setting it.
    Application->SetHintPause(TApplication::DefaultHintPause);
    MainWindow window;
    QCOMPARE(Application->HintPause(), 10);
    QCOMPARE(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 10);
    QVERIFY(window.output().records().empty());
}

void WindowStartTest::showOpensMapperAndSetsVolume()
{
    MainWindow window;
    QVERIFY(window.Start());
    const auto records = window.output().records();
    QCOMPARE(records.size(), 2u);
    QCOMPARE(records[0].call, Call::Open);
    QCOMPARE(records[0].value, MIDI_MAPPER);
    QCOMPARE(records[0].callback, DWORD_PTR{0});
    QCOMPARE(records[0].instance, DWORD_PTR{0});
    QCOMPARE(records[0].flags, CALLBACK_NULL);
    QCOMPARE(records[1].call, Call::SetVolume);
    QCOMPARE(records[1].handle, records[0].handle);
    // The low and high words are the left and right channel, both at full volume.
    QCOMPARE(records[1].value, DWORD{0xFFFFFFFF});
    QCOMPARE(MidiHandle, records[0].handle);
}

void WindowStartTest::dedEnterRunsOnceAfterShow()
{
    MainWindow window;
    // Stores how many MIDI calls had been made at each entry into ded. The expected {2} says two
    // things: there was one entry, and Open and SetVolume came before it.
    std::vector<std::size_t> callsMadeAtEnter;
    QObject::connect(window.form().ded, &TEdit::OnEnter,
                     [&](TObject*) { callsMadeAtEnter.push_back(window.output().records().size()); });
    QVERIFY(window.Start());
    // The entry may arrive only after Start has returned, so the comparison is retried while
    // events are handled.
    QTRY_COMPARE(callsMadeAtEnter, std::vector<std::size_t>{2});
    // Once: no second entry while the events of the next moments are handled.
    QTest::qWait(50);
    QCOMPARE(callsMadeAtEnter, std::vector<std::size_t>{2});
}

void WindowStartTest::textsAfterStart()
{
    MainWindow window;
    QVERIFY(window.Start());
    Tfbrelox& form = window.form();
    QCOMPARE(form.ded->Text(), "090");
    QCOMPARE(form.ved->Text(), "036");
    QCOMPARE(form.ned->Text(), "080");
    QCOMPARE(form.hne->Text(), "000");
    QCOMPARE(form.dne->Text(), "000");
    QCOMPARE(form.lal->Caption(), "O.K.");
    QCOMPARE(form.mem->Text(), "");
    // The bytes agree with the three fields: 090, 036 and 080 are hexadecimal, and the fourth byte
    // stays zero.
    QCOMPARE(MidiMsg, (std::array<std::uint8_t, 4>{0x90, 0x36, 0x80, 0x00}));
}

void WindowStartTest::focusAndSelection()
{
    MainWindow window;
    QVERIFY(window.Start());
    QCOMPARE(QApplication::focusWidget(), window.form().ded);
    // With the whole text selected, the first key typed replaces it.
    QCOMPARE(window.form().ded->selectedText(), "090");
}

void WindowStartTest::captionAndApplicationName()
{
    MainWindow window;
    QVERIFY(window.Start());
    QCOMPARE(window.form().windowTitle(), "Quorvane MIDI Test");
    QCOMPARE(window.form().windowHandle()->title(), "Quorvane MIDI Test");
    QCOMPARE(QApplication::applicationName(), "MIDI Test");
    QCOMPARE(QApplication::applicationDisplayName(), "MIDI Test");
    QCOMPARE(window.form().windowIconText(), "MIDI Test");
    QVERIFY(QApplication::windowIcon().availableSizes().contains(QSize(32, 32)));
    // The caption shows the window's own 16 by 16 image; taskbars and high-resolution screens
    // get the program icon's larger images, the largest ones as sharp enlargements.
    const QIcon icon = window.form().windowIcon();
    QCOMPARE(icon.availableSizes(), (QList<QSize>{{16, 16}, {32, 32}, {48, 48}, {64, 64}, {128, 128}}));
    // Images in different pixel formats never compare equal, so both sides are converted to the
    // same one.
    const auto image = [&icon](int size) { return icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32); };
    const auto file = [](const QString& name) { return QImage(name).convertToFormat(QImage::Format_ARGB32); };
    QCOMPARE(image(16), file(":/MAINICON/16.xpm"));
    QCOMPARE(image(32), file(":/MAINICON/32.xpm"));
    // The 64 pixel image must be the 32 pixel one doubled without smoothing, which is how scaled
    // works by default.
    QCOMPARE(image(64), file(":/MAINICON/32.xpm").scaled(64, 64));
}

void WindowStartTest::windowIsFixedAndHasNoMaximiseBox()
{
    MainWindow window;
    QVERIFY(window.Start());
    const Tfbrelox& form = window.form();
    QCOMPARE(form.size(), QSize(337, 288));
    // Equal minimum and maximum sizes are what keep the window from being resized.
    QCOMPARE(form.minimumSize(), QSize(337, 288));
    QCOMPARE(form.maximumSize(), QSize(337, 288));
    QVERIFY(!(form.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(form.windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(form.windowFlags() & Qt::WindowCloseButtonHint);
    const QRect screen = form.screen()->geometry();
    // Centring counts the window frame and uses the whole screen, not the area that panels leave
    // free. Halves are cut off: 687 spare pixels give an offset of 343.
    QCOMPARE(form.frameGeometry().topLeft(), QPoint((screen.width() - form.frameGeometry().width()) / 2,
                                                    (screen.height() - form.frameGeometry().height()) / 2));
}

void WindowStartTest::minimiseAndRestoreDoNotShowAgain()
{
    MainWindow window;
    QVERIFY(window.Start());
    window.form().showMinimized();
    // The window system changes the state in its own time, so the test waits for it before
    // restoring.
    QTRY_VERIFY(window.form().windowHandle()->windowStates() & Qt::WindowMinimized);
    window.form().BringToFront();
    QVERIFY(QTest::qWaitForWindowActive(&window.form()));
    QVERIFY(!(window.form().windowHandle()->windowStates() & Qt::WindowMinimized));
    // Had restoring run the show handler again, a second Open and SetVolume would follow here.
    QCOMPARE(window.calls(), (std::vector<Call>{Call::Open, Call::SetVolume}));
}

// The class with Q_OBJECT stands in a .cpp file, so its moc output has to be included after the
// definition.
MIDITEST_GUI_MAIN(WindowStartTest)
#include "window_start_test.moc"
