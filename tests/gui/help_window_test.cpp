// The help window: opened by the Help button in front of the main window and active, one at a
// time, with the reference document loaded from the view's stored lines.

#include "windowtest.h"

#include "helpu.h"
#include "richedittesting.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QImage>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>

// Opens the help window in two ways: through the Help button of the main window, or through
// showHelpWith, which puts a chosen source into the view first. Showing the window loads the
// document from the view's stored lines, so that source has to be in place before Show. The tests
// follow the window's life, the layout of the loaded document, and the passage of the source
// through the shared HelpBuffer and HelpStream. The tests keep the open window in help_, which
// cleanup deletes.
class HelpWindowTest : public WindowTest {
    Q_OBJECT

private slots:
    void cleanup()
    {
        // help_ is a QPointer, so it is null when the window has already been destroyed, and
        // deleting null does nothing. The window goes before the base class cleans up, while the
        // main form whose button it was given still exists.
        delete help_.data();
        WindowTest::cleanup();
    }

    void helpOpensInFrontActiveWithTheFocusInItsView();
    void secondClickAndAcceleratorDoNothingWhileOpen();
    void closingEnablesHelpAndReopeningBuildsAFreshWindow();
    void documentIsLoadedWithoutSourceOrControlWords();
    void documentIsLaidOutOnceShownAndLooksAsWhenLoadedIntoTheShownView();
    void textThatIsNoRtfShowsAsPlainTextWithoutItsFirstCharacter();
    void failedLoadIsReportedAndLeavesTheWindowOpen();
    void sourceOfTheBufferSizeFillsItToTheLastByte();
    void longerSourceIsLoadedWhole();

private:
    void clickHelp() { QTest::mouseClick(form().helpb, Qt::LeftButton); }
    // A help window made by the application, its view holding source as its stored lines.
    void showHelpWith(const QString& source)
    {
        // CreateForm stores the new window in the global helpf. The steps of a click on Help are
        // done here by hand, so that the source can be replaced before the window is shown.
        Application->CreateForm(::helpf);
        help_ = ::helpf;
        help_->SetHelpButton(form().helpb);
        help_->red->setPlainText(source);
        help_->Show();
    }
    // The view's first and last page as drawn, scrolled back to the top afterwards.
    static QList<QImage> firstAndLastPage(TRichEdit& view)
    {
        QScrollBar& scroll = *view.verticalScrollBar();
        scroll.setValue(0);
        const QImage first = view.grab().toImage();
        scroll.setValue(scroll.maximum());
        const QImage last = view.grab().toImage();
        scroll.setValue(0);
        return {first, last};
    }
    int helpWindowCount() const
    {
        int count = 0;
        // Counts the windows themselves, so a second one would be found even if the global pointer
        // did not refer to it.
        for (QWidget* w : QApplication::topLevelWidgets())
            count += qobject_cast<Thelpf*>(w) != nullptr;
        return count;
    }

    QPointer<Thelpf> help_;
};

void HelpWindowTest::helpOpensInFrontActiveWithTheFocusInItsView()
{
    clickHelp();
    help_ = ::helpf;
    QVERIFY(help_);
    QVERIFY(help_->isVisible());
    QVERIFY(!form().helpb->isEnabled());
    // Activation comes through the event loop, so it is waited for.
    QTRY_COMPARE(QApplication::activeWindow(), help_.data());
    QCOMPARE(QApplication::focusWidget(), help_->red);
    QCOMPARE(form().Caption(), "Quorvane MIDI Test");
    QCOMPARE(help_->Caption(), "Quorvane MIDI test help");

    const QRect screen = help_->screen()->geometry();
    const QRect frame = help_->frameGeometry();
    // The frame is centred on the whole screen, and never starts left of or above it: a frame 716
    // wide on a screen 800 wide starts at 42, one wider than the screen at 0.
    QCOMPARE(frame.left(), std::max(0, (screen.width() - frame.width()) / 2));
    QCOMPARE(frame.top(), std::max(0, (screen.height() - frame.height()) / 2));
    QCOMPARE(help_->red->geometry(), help_->rect());
}

void HelpWindowTest::secondClickAndAcceleratorDoNothingWhileOpen()
{
    clickHelp();
    help_ = ::helpf;
    // The button is disabled while help is open, so neither this click nor Alt+H may open another
    // window.
    clickHelp();
    QTest::keyClick(form().windowHandle(), Qt::Key_H, Qt::AltModifier);
    QCOMPARE(::helpf, help_.data());
    QCOMPARE(helpWindowCount(), 1);
}

void HelpWindowTest::closingEnablesHelpAndReopeningBuildsAFreshWindow()
{
    clickHelp();
    QPointer<Thelpf> first = ::helpf;
    // Scrolling and resizing leave traces that would show below if the old window were used again.
    first->red->verticalScrollBar()->setValue(200);
    first->resize(300, 200);
    first->close();
    QVERIFY(form().helpb->isEnabled());
    // The button is enabled as soon as close returns, but the window may be destroyed later from
    // the event loop, so the test waits for the QPointer to become null.
    QTRY_VERIFY(first.isNull());

    clickHelp();
    help_ = ::helpf;
    QVERIFY(help_);
    QCOMPARE(help_->size(), QSize(716, 433));
    QCOMPARE(help_->red->verticalScrollBar()->value(), 0);
    QVERIFY(!form().helpb->isEnabled());
    QCOMPARE(helpWindowCount(), 1);
}

void HelpWindowTest::documentIsLoadedWithoutSourceOrControlWords()
{
    clickHelp();
    help_ = ::helpf;
    // The source has one character in front of the RTF. Loading skips it, so the text must not
    // start with a space.
    QCOMPARE(HelpSource.substr(0, 7), " {\\rtf1");
    const QString text = help_->red->Text();
    QVERIFY(!text.isEmpty());
    QVERIFY(!text.startsWith(' '));
    for (const char* word : {"{\\rtf", "\\par", "\\tab", "\\fonttbl", "\\colortbl"})
        QVERIFY2(!text.contains(QLatin1String(word)), word);
    QVERIFY(help_->red->WordWrap());
    QVERIFY(!help_->red->PlainText());
    // The stream exists just for the load and is gone once the window is open.
    QVERIFY(!HelpStream);
}

// The document is laid out only once the window is shown at its size, in one pass, and it
// looks exactly as when it is loaded into the shown view and wrapped there, each step laid out
// at once.
void HelpWindowTest::documentIsLaidOutOnceShownAndLooksAsWhenLoadedIntoTheShownView()
{
    Application->CreateForm(::helpf);
    help_ = ::helpf;
    TRichEdit& view = *help_->red;
    int blocksLoaded = 0;
    // Starts at -1 so that a handler that never ran is not taken for one that found no block laid
    // out.
    int blocksLaidOut = -1;
    connect(help_, &TForm::OnShow, this, [&] {  // after the window's own show handler
        blocksLoaded = view.document()->blockCount();
        blocksLaidOut = laidOutBlocks(view);
    });
    int layoutPasses = 0;  // the layout announces each pass over the document with an update
    connect(view.document()->documentLayout(), &QAbstractTextDocumentLayout::update, this, [&] { ++layoutPasses; });
    help_->Show();
    QVERIFY(blocksLoaded > 100);
    QCOMPARE(blocksLaidOut, 0);
    QVERIFY(laidOutBlocks(view) > 0);
    QCOMPARE(layoutPasses, 1);

    const QList<QImage> opened = firstAndLastPage(view);
    const int height = view.verticalScrollBar()->maximum();
    QVERIFY(height > 0);
    // If both pages looked alike, the comparisons after reloading would prove little.
    QVERIFY(opened[0] != opened[1]);

    // Wrapping is switched off for the load and on again afterwards, so the document is laid out
    // in the visible view at each step.
    view.SetWordWrap(false);
    TMemoryStream stream;
    stream.Write(HelpSource.data() + 1, HelpSource.size() - 1);
    // Writing leaves the position at the end of the stream, so it is set back before reading.
    stream.SetPosition(0);
    view.Lines.LoadFromStream(stream);
    view.SetWordWrap(true);
    QCOMPARE(view.verticalScrollBar()->maximum(), height);
    const QList<QImage> reloaded = firstAndLastPage(view);
    QVERIFY(reloaded[0] == opened[0]);
    QVERIFY(reloaded[1] == opened[1]);
}

void HelpWindowTest::textThatIsNoRtfShowsAsPlainTextWithoutItsFirstCharacter()
{
    showHelpWith("Xnot a document\nsecond line");
    // The X takes the place of the skipped first character, and Text() separates lines with a
    // carriage return and a line feed.
    QCOMPARE(help_->red->Text(), "not a document\r\nsecond line");
    QVERIFY(!form().helpb->isEnabled());
}

void HelpWindowTest::failedLoadIsReportedAndLeavesTheWindowOpen()
{
    QString title;
    QString message;
    // Queued before the window is shown, because the message box holds up Show until it is closed.
    // The timer fires in the box's own event loop, reads it and clicks OK.
    QTimer::singleShot(0, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        title = box->windowTitle();
        message = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    showHelpWith(QString("Xbinary") + QChar(1) + "data");
    // The title is the one that MIDITEST_GUI_MAIN gives the application.
    QCOMPARE(title, "MIDI Test");
    QCOMPARE(message, "Failed to Load Stream.");
    QVERIFY(help_->isVisible());
    QVERIFY(!form().helpb->isEnabled());
    // Word wrap stays off after a failed load; a successful one leaves it on.
    QVERIFY(!help_->red->WordWrap());
    QVERIFY(!HelpStream);
}

namespace {
// Many short paragraphs: they lay out quickly, unlike one very long line.
QString paragraphs(int count)
{
    // Each paragraph takes 14 characters: nine letters and five for the control word with its
    // space.
    return QString("aaaaaaaaa\\par ").repeated(count);
}
}  // namespace

void HelpWindowTest::sourceOfTheBufferSizeFillsItToTheLastByte()
{
    QString source = " {\\rtf1 " + paragraphs(4680);
    // The opening and 4680 paragraphs make 8 + 65520 = 65528 characters. The letters added here
    // leave room for the closing "z}", so the whole source is exactly as long as the buffer.
    source += QString(HelpBuffer.size() - source.size() - 2, 'a') + "z}";
    QCOMPARE(source.size(), qsizetype(HelpBuffer.size()));
    // A filler other than zero, so that the zero expected in the last byte must have been written
    // by the load.
    HelpBuffer.fill(0xEE);
    showHelpWith(source);
    // Without the skipped first character the source is one shorter than the buffer: the brace
    // lands in the last byte but one, and a zero follows it.
    QCOMPARE(HelpBuffer[HelpBuffer.size() - 2], std::uint8_t{'}'});
    QCOMPARE(HelpBuffer.back(), std::uint8_t{0});
    QVERIFY(help_->red->Text().endsWith("az"));
}

void HelpWindowTest::longerSourceIsLoadedWhole()
{
    const QString source = " {\\rtf1 " + paragraphs(5000) + "end}";
    QVERIFY(source.size() > qsizetype(HelpBuffer.size()));
    showHelpWith(source);
    const QString text = help_->red->Text();
    // The source has 70012 characters, more than the buffer holds, so it arrives whole only if
    // loading goes on past the first filling.
    QCOMPARE(text.count("aaaaaaaaa\r\n"), 5000);
    QVERIFY(text.endsWith("\r\nend"));
}

MIDITEST_GUI_MAIN(HelpWindowTest)
#include "help_window_test.moc"
