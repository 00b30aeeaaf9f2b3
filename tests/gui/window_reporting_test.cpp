// What the MIDI buttons call and how every result reaches the status label and the memo.

#include "windowtest.h"

#include "terrorreport.h"

#include <QApplication>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

using winmm::test::Call;

// The tests script the results that the MIDI output returns, press a button or close the form, and
// compare the recorded calls with what the user is told. The label holds the report of the latest
// call, while the memo collects failures only, one line each. A call that fails does not stop the
// calls after it, so one action can add several lines. The last test checks ErrorReportText alone
// and needs no window.
class WindowReportingTest : public WindowTest {
    Q_OBJECT

public:
    // The base class leaves the start to each test, because some have to script the result of Open
    // before the start makes that call.
    WindowReportingTest() : WindowTest(Start::ByTheTest) {}

private slots:
    void reportOfEveryCode_data();
    void reportOfEveryCode();
    void userTextInMemoStays();
    void memoShowsItsNewestLine();
    void messageWords_data();
    void messageWords();
    void startWithOpenFailing();
    void resetMakesEveryCallWhateverTheResults();
    void twoResets();
    void closeAfterFailedOpen();
    void markerIsOnScreenDuringTheCall_data();
    void markerIsOnScreenDuringTheCall();
    void errorReportText_data();
    void errorReportText();

private:
    QImage labelOnScreen();
};

// A failure reads "0", the code, then its text. Codes without a text of their own, such as 1 or
// 71, get the same fallback. The code is printed as a signed number, so 0xFFFFFFFF shows as -1 and
// 0x80000000 as -2147483648.
void WindowReportingTest::reportOfEveryCode_data()
{
    QTest::addColumn<MMRESULT>("code");
    QTest::addColumn<QString>("report");
    QTest::newRow("0") << MMRESULT{0} << "O.K.";
    QTest::newRow("2") << MMRESULT{2} << "0 2 - The specified device identifier is out of range.";
    QTest::newRow("4") << MMRESULT{4} << "0 4 - The specified resource is already allocated.";
    QTest::newRow("5") << MMRESULT{5} << "0 5 - The specified device handle is invalid.";
    QTest::newRow("7") << MMRESULT{7} << "0 7 - The system is unable to allocate or lock memory.";
    QTest::newRow("8") << MMRESULT{8} << "0 8 - The function is not supported.";
    QTest::newRow("11") << MMRESULT{11} << "0 11 - The specified pointer or structure is invalid.";
    QTest::newRow("65") << MMRESULT{65} << "0 65 - Buffers are still in the queue.";
    QTest::newRow("67") << MMRESULT{67} << "0 67 - The hardware is busy with other data.";
    QTest::newRow("68") << MMRESULT{68}
                        << "0 68 - No MIDI port was found. This error occurs only when the mapper is opened.";
    QTest::newRow("70") << MMRESULT{70}
                        << "0 70 - The application sent a message without a status byte to a stream handle.";
    QTest::newRow("1") << MMRESULT{1} << "0 1 - unrecognized error";
    QTest::newRow("3") << MMRESULT{3} << "0 3 - unrecognized error";
    QTest::newRow("64") << MMRESULT{64} << "0 64 - unrecognized error";
    QTest::newRow("71") << MMRESULT{71} << "0 71 - unrecognized error";
    QTest::newRow("top bit") << MMRESULT{0xFFFFFFFF} << "0 -1 - unrecognized error";
    QTest::newRow("only top bit") << MMRESULT{0x80000000} << "0 -2147483648 - unrecognized error";
}

void WindowReportingTest::reportOfEveryCode()
{
    QFETCH(MMRESULT, code);
    QFETCH(QString, report);
    QVERIFY(window_->Start());
    window_->output().script(Call::ShortMsg, {code});
    form().sendb->Click();
    QCOMPARE(form().lal->Caption(), report);
    // Success changes the label only and leaves no line in the memo.
    QCOMPARE(window_->memoLines(), code == 0 ? QStringList() : QStringList{report});
}

// The results are 5, 0 and 65, so three clicks add two lines. The typed note has no line end, yet
// the first report must start on a line of its own.
void WindowReportingTest::userTextInMemoStays()
{
    QVERIFY(window_->Start());
    QTest::mouseClick(form().mem->viewport(), Qt::LeftButton);
    QTest::keyClicks(form().mem, "my note");
    window_->output().script(Call::ShortMsg, {5, 0, 65});
    form().sendb->Click();
    form().sendb->Click();
    form().sendb->Click();
    QCOMPARE(form().mem->Text(), "my note\n0 5 - The specified device handle is invalid.\n"
                                 "0 65 - Buffers are still in the queue.");
}

// Fourteen failures fill the memo past what it shows; it follows each new line.
void WindowReportingTest::memoShowsItsNewestLine()
{
    QVERIFY(window_->Start());
    TMemo& memo = *form().mem;
    for (int i = 0; i < 14; ++i) {
        // The last failure has a different code, 67, so the newest line can be told from the
        // thirteen before it.
        window_->output().script(Call::ShortMsg, {MMRESULT(i < 13 ? 5 : 67)});
        form().sendb->Click();
    }
    QCOMPARE(memo.Lines.Count(), 14);
    // Without overflow every line would be visible and the checks below would prove nothing.
    QVERIFY(memo.verticalScrollBar()->maximum() > 0);
    const QRect shown = memo.viewport()->rect();
    QTextCursor newest(memo.document());
    newest.movePosition(QTextCursor::End);
    newest.movePosition(QTextCursor::StartOfBlock);
    QCOMPARE(newest.block().text(), "0 67 - The hardware is busy with other data.");
    QVERIFY(shown.contains(memo.cursorRect(newest)));
    newest.movePosition(QTextCursor::EndOfBlock);
    QVERIFY(shown.contains(memo.cursorRect(newest)));
    // A cursor fresh from the document stands at its start: the first line must have scrolled out
    // of view.
    QVERIFY(!shown.contains(memo.cursorRect(QTextCursor(memo.document()))));
}

// Send packs MidiMsg with the first byte lowest: 0x90, 0x36, 0x80 become 0x00803690. The other two
// buttons send words of their own, and the final check of the test makes sure that they leave
// MidiMsg as it was.
void WindowReportingTest::messageWords_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<DWORD>("word");
    QTest::newRow("Send") << "sendb" << DWORD{0x00803690};
    QTest::newRow("On 01") << "plm1b" << DWORD{0x00803191};
    QTest::newRow("Off 01") << "stm1b" << DWORD{0x00003181};
}

void WindowReportingTest::messageWords()
{
    QFETCH(QString, button);
    QFETCH(DWORD, word);
    QVERIFY(window_->Start());
    window_->output().clearRecords();
    form().findChild<TButton*>(button)->Click();
    const auto records = window_->output().records();
    QCOMPARE(records.size(), 1u);
    QCOMPARE(records[0].call, Call::ShortMsg);
    QCOMPARE(records[0].handle, MidiHandle);
    QCOMPARE(records[0].value, word);
    QCOMPARE(MidiMsg, (std::array<std::uint8_t, 4>{0x90, 0x36, 0x80, 0x00}));
}

// A failed Open does not end the start: SetVolume still runs with the handle that Open left and
// fails with 5. The label then shows only that second failure, so the reason for it, code 68, can
// be read in the memo alone.
void WindowReportingTest::startWithOpenFailing()
{
    window_->output().script(Call::Open, {MIDIERR_NODEVICE});
    QVERIFY(window_->Start());
    const auto records = window_->output().records();
    QCOMPARE(records.size(), 2u);
    QCOMPARE(records[1].call, Call::SetVolume);
    QCOMPARE(records[1].handle, records[0].handle);
    const QString volumeReport = records[1].result == 0 ? "O.K." : form().mem->Lines[1];
    QCOMPARE(form().mem->Lines[0], "0 68 - No MIDI port was found. This error occurs only when the mapper is opened.");
    QCOMPARE(form().lal->Caption(), volumeReport);
    QCOMPARE(form().lal->Caption(), "0 5 - The specified device handle is invalid.");
}

// Four different codes, one for each call, let the memo lines prove both that each result was
// reported and in which order.
void WindowReportingTest::resetMakesEveryCallWhateverTheResults()
{
    QVERIFY(window_->Start());
    window_->output().clearRecords();
    window_->output().script(Call::Close, {5});
    window_->output().script(Call::Open, {68});
    window_->output().script(Call::SetVolume, {8});
    window_->output().script(Call::Reset, {67});
    form().rsmdb->Click();
    QVERIFY(window_->calls() == (std::vector<Call>{Call::Close, Call::Open, Call::SetVolume, Call::Reset}));
    QCOMPARE(window_->memoLines(),
             QStringList({"0 5 - The specified device handle is invalid.",
                          "0 68 - No MIDI port was found. This error occurs only when the mapper is opened.",
                          "0 8 - The function is not supported.", "0 67 - The hardware is busy with other data."}));
    QCOMPARE(form().lal->Caption(), "0 67 - The hardware is busy with other data.");
}

// Each reset records Close, Open, SetVolume and Reset, so indexes 0 to 3 belong to the first click
// and 4 to 7 to the second. Close must get the handle of the round before, and the calls after
// Open the new one: records[4] closes what records[1] opened.
void WindowReportingTest::twoResets()
{
    QVERIFY(window_->Start());
    const HMIDIOUT first = MidiHandle;
    window_->output().clearRecords();
    form().rsmdb->Click();
    form().rsmdb->Click();
    const auto records = window_->output().records();
    QCOMPARE(records.size(), 8u);
    QCOMPARE(records[0].handle, first);
    const HMIDIOUT second = records[1].handle;
    QVERIFY(second != first);
    QCOMPARE(records[2].handle, second);
    QCOMPARE(records[3].handle, second);
    QCOMPARE(records[4].handle, second);
    QCOMPARE(records[5].call, Call::Open);
    QCOMPARE(MidiHandle, records[5].handle);
    QCOMPARE(records[7].handle, MidiHandle);
    QCOMPARE(form().lal->Caption(), "O.K.");
    QCOMPARE(form().mem->Text(), "");
}

// Closing the form still tries to close the handle after a failed Open. The memo ends with three
// lines, for Open, SetVolume and Close, and the form goes away although the last call failed as
// well.
void WindowReportingTest::closeAfterFailedOpen()
{
    window_->output().script(Call::Open, {68});
    QVERIFY(window_->Start());
    const HMIDIOUT leftByOpen = window_->output().records()[0].handle;
    window_->output().clearRecords();
    form().close();
    const auto records = window_->output().records();
    QCOMPARE(records.size(), 1u);
    QCOMPARE(records[0].call, Call::Close);
    QCOMPARE(records[0].handle, leftByOpen);
    QCOMPARE(form().lal->Caption(), "0 5 - The specified device handle is invalid.");
    QCOMPARE(window_->memoLines().size(), 3);
    QVERIFY(!form().isVisible());
}

// Reads the pixels from the screen. Rendering the label afresh would show its caption even if it
// had not been painted yet.
QImage WindowReportingTest::labelOnScreen()
{
    const QRect area = form().lal->geometry();
    return form().screen()->grabWindow(form().winId(), area.x(), area.y(), area.width(), area.height()).toImage();
}

void WindowReportingTest::markerIsOnScreenDuringTheCall_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<Call>("call");
    QTest::newRow("Send") << "sendb" << Call::ShortMsg;
    QTest::newRow("On 01") << "plm1b" << Call::ShortMsg;
    QTest::newRow("Off 01") << "stm1b" << Call::ShortMsg;
    // Reset makes four calls; the marker is looked for during the last of them.
    QTest::newRow("Reset") << "rsmdb" << Call::Reset;
}

// A picture of the marker is taken first as a reference, and the check against "O.K." makes sure
// that the two can be told apart. The callback then compares the screen while the button's call is
// running. The expected list has one entry, so the call must also happen exactly once.
void WindowReportingTest::markerIsOnScreenDuringTheCall()
{
    QFETCH(QString, button);
    QFETCH(Call, call);
    QVERIFY(window_->Start());
    form().lal->SetCaption("??????");
    form().lal->Repaint();
    const QImage marker = labelOnScreen();
    form().lal->SetCaption("O.K.");
    form().lal->Repaint();
    QVERIFY(labelOnScreen() != marker);

    std::vector<bool> markerShown;
    window_->output().onCall([&](const winmm::test::Record& record) {
        if (record.call == call)
            markerShown.push_back(labelOnScreen() == marker);
    });
    form().findChild<TButton*>(button)->Click();
    // The callback refers to locals of this test and must be gone before they are, since closing
    // the window makes another call.
    window_->output().onCall({});
    QCOMPARE(markerShown, std::vector<bool>{true});
}

// A full stop is added only when the last character sorts after the full stop. The slash, code
// 0x2F, comes right after 0x2E and gets one; the comma, 0x2C, the exclamation mark and the bracket
// come before it and do not. A text already ending in a full stop, or an empty one, stays as it
// is.
void WindowReportingTest::errorReportText_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter") << "Failed to Load Stream"
                            << "Failed to Load Stream.";
    QTest::newRow("full stop") << "Done."
                               << "Done.";
    QTest::newRow("slash sorts after") << "a/"
                                       << "a/.";
    QTest::newRow("digit") << "code 5"
                           << "code 5.";
    QTest::newRow("exclamation sorts before") << "Stop!"
                                              << "Stop!";
    QTest::newRow("bracket sorts before") << "(x)"
                                          << "(x)";
    QTest::newRow("comma sorts before") << "a,"
                                        << "a,";
    QTest::newRow("empty") << ""
                           << "";
}

void WindowReportingTest::errorReportText()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(ErrorReportText(message), shown);
}

MIDITEST_GUI_MAIN(WindowReportingTest)
#include "window_reporting_test.moc"
