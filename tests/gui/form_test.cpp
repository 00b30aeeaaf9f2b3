// Forms as the desktop shows them: in front and active when shown, and within the screen;
// captions read for their accelerator marks, the label that is the window's status line, and
// the images of a program's icon.

#include "taccelerator.h"
#include "taccessible.h"
#include "tapplication.h"
#include "tedit.h"
#include "tform.h"
#include "ticonimages.h"
#include "tlabel.h"

#include <QAccessible>
#include <QFile>
#include <QTemporaryDir>

#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <memory>

// Checks forms, captions, label accessibility and icon images without the program's main window.
// The form tests build small forms, call DoCreate and then Show, and wait for the platform before
// comparing focus or geometry. Expected geometry is computed from the actual screen area and frame
// margins, so it fits whatever platform the tests run on. Caption reading and icon loading are
// called directly and their results compared.
class FormTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // The offscreen platform cannot stack windows or pass size limits on and says so.
        QTest::failOnWarning(QRegularExpression("^(?!This plugin does not support).*"));
    }

    void shownFormComesUpActiveWithTheFocusInItsFirstControl();
    void formIsKeptWithinTheAvailableArea_data();
    void formIsKeptWithinTheAvailableArea();
    void captionMarks_data();
    void captionMarks();
    void onlyTheLabelNamedStatusLineIsOne();
    void iconImagesAreTheFoldersWithSharpEnlargements();

private:
    // The frame that the platform puts around a form.
    static QMargins frameOfAForm()
    {
        // The margins are read from the native window, which exists once the form has been shown.
        // This form is destroyed on return.
        TForm form;
        form.show();
        return form.windowHandle()->frameMargins();
    }
    // A form with two edits, "first" and "second" in tab order.
    static std::unique_ptr<TForm> formWithEdits()
    {
        // The edits are children of the form and are deleted with it. Their creation order gives
        // the tab order, and the names let a test tell which one has the focus.
        auto form = std::make_unique<TForm>();
        (new TEdit(form.get()))->setObjectName("first");
        auto* second = new TEdit(form.get());
        second->setObjectName("second");
        second->move(0, 30);
        form->resize(200, 100);
        form->DoCreate();
        return form;
    }
};

void FormTest::shownFormComesUpActiveWithTheFocusInItsFirstControl()
{
    const auto main = formWithEdits();
    main->Show();
    // Activation arrives through the event loop, so the focus can be read only after this wait.
    QVERIFY(QTest::qWaitForWindowActive(main.get()));
    QCOMPARE(QApplication::focusWidget()->objectName(), "first");
    QWidget* second = main->findChild<TEdit*>("second");
    // The focus is moved off the first control so that the last step can tell a remembered focus
    // from one set afresh.
    second->setFocus(Qt::TabFocusReason);

    // Shown while another form is active, the new form takes over.
    const auto other = formWithEdits();
    other->Show();
    QVERIFY(QTest::qWaitForWindowActive(other.get()));
    QCOMPARE(QApplication::focusWidget()->objectName(), "first");
    // Both forms have an edit named "first", so the name alone would not show which form has the
    // focus.
    QCOMPARE(QApplication::focusWidget()->window(), other.get());

    // Shown again, a form comes back with the focus where it was.
    main->Show();
    QVERIFY(QTest::qWaitForWindowActive(main.get()));
    QCOMPARE(QApplication::focusWidget(), second);
}

void FormTest::formIsKeptWithinTheAvailableArea_data()
{
    // Rows give the client rectangle that is set and the frame rectangle that is expected, which
    // is larger by the frame's margins.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QMargins frame = frameOfAForm();
    const QSize small(200, 100);
    const QSize smallFrame = small.grownBy(frame);
    // Larger than the available area in both directions, whatever the screen.
    const QSize large = area.size() + QSize(300, 200);
    QTest::addColumn<TForm::TBorderStyle>("style");
    QTest::addColumn<TForm::TPosition>("position");
    QTest::addColumn<QRect>("client");
    QTest::addColumn<QRect>("shownFrame");
    QTest::newRow("fits: as designed") << TForm::bsSizeable << TForm::poDesigned << QRect({30, 40}, small)
                                       << QRect({30, 40}, small).marginsAdded(frame);
    // The client area starts 50 pixels before the corner and would run past it. The expected frame
    // ends exactly on the corner. QRect's bottomRight is the last pixel inside, hence the - 1:
    // with a last column of 799 and a frame 200 wide, the left edge is 799 - 199 = 600.
    QTest::newRow("past the bottom right: moved in")
        << TForm::bsSizeable << TForm::poDesigned << QRect(area.bottomRight() - QPoint(50, 50), small)
        << QRect(area.bottomRight() - QPoint(smallFrame.width() - 1, smallFrame.height() - 1), smallFrame);
    QTest::newRow("above and left: moved in")
        << TForm::bsSizeable << TForm::poDesigned << QRect(area.topLeft() - QPoint(100, 100), small)
        << QRect(area.topLeft(), smallFrame);
    QTest::newRow("larger, centred: made to fit")
        << TForm::bsSizeable << TForm::poScreenCenter << QRect({0, 0}, large) << area;
    // Only the width is cut to the area; the height fits, so it is kept and centred vertically.
    QTest::newRow("wider, centred: made narrower")
        << TForm::bsSizeable << TForm::poScreenCenter << QRect(0, 0, large.width(), 100)
        << QRect(area.left(), area.top() + (area.height() - smallFrame.height()) / 2, area.width(),
                 smallFrame.height());
    // A bsSingle form keeps its size even when it is too large. Its top left corner is put in the
    // area and the rest runs past the other edges.
    QTest::newRow("larger, fixed: corner in the area")
        << TForm::bsSingle << TForm::poScreenCenter << QRect({0, 0}, large)
        << QRect(area.topLeft(), large.grownBy(frame));
}

void FormTest::formIsKeptWithinTheAvailableArea()
{
    QFETCH(TForm::TBorderStyle, style);
    QFETCH(TForm::TPosition, position);
    QFETCH(QRect, client);
    QFETCH(QRect, shownFrame);
    TForm form;
    form.SetBorderStyle(style);
    form.SetPosition(position);
    // setGeometry places the client area without the frame, while frameGeometry below includes it.
    form.setGeometry(client);
    form.DoCreate();
    form.Show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.frameGeometry(), shownFrame);
}

void FormTest::captionMarks_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QChar>("accelerator");
    QTest::addColumn<QString>("spoken");
    QTest::newRow("marked") << "&Send"
                            << "Send" << QChar('S') << "Send";
    // The spaces at both ends stay in the shown text but are trimmed from the spoken one.
    QTest::newRow("inside") << " byte 0&2 hex "
                            << " byte 02 hex " << QChar('2') << "byte 02 hex";
    // A doubled ampersand stands for one plain ampersand and marks nothing, so the accelerator is
    // a null QChar.
    QTest::newRow("plain ampersand") << "a&&b"
                                     << "a&b" << QChar() << "a&b";
    // Read from the left, the first two ampersands make the plain one and the third marks b.
    QTest::newRow("plain ampersand, then a mark") << "a&&&b"
                                                  << "a&b" << QChar('b') << "a&b";
    // The second mark is also removed from the text, but the accelerator stays a.
    QTest::newRow("the first mark counts") << "&a&b"
                                           << "ab" << QChar('a') << "ab";
    // With no character after it to mark, the ampersand is kept as text.
    QTest::newRow("lone ampersand at the end") << "end&"
                                               << "end&" << QChar() << "end&";
    QTest::newRow("empty") << ""
                           << "" << QChar() << "";
}

void FormTest::captionMarks()
{
    QFETCH(QString, caption);
    QFETCH(QString, shown);
    QFETCH(QChar, accelerator);
    QFETCH(QString, spoken);
    // ReadMarks gives the drawn text and the accelerator together; SpokenCaption is checked
    // separately on the same caption.
    const TMarkedCaption read = ReadMarks(caption);
    QCOMPARE(read.text, shown);
    QCOMPARE(read.accelerator, accelerator);
    QCOMPARE(SpokenCaption(caption), spoken);
}

// The program names its status line; any other label is plain text to assistive technology.
void FormTest::onlyTheLabelNamedStatusLineIsOne()
{
    TForm form;
    auto* status = new TLabel(&form);
    status->SetStatusLine(true);
    status->SetCaption("O.K.");
    auto* plain = new TLabel(&form);
    plain->SetCaption("note");

    QAccessibleInterface* statusLine = QAccessible::queryAccessibleInterface(status);
    QCOMPARE(statusLine->role(), QAccessible::StatusBar);
    QCOMPARE(statusLine->text(QAccessible::Name), "O.K.");
    // The status line also offers its caption through the text interface; the range 0 to 4 covers
    // all of "O.K.". The plain label has no such interface.
    QVERIFY(statusLine->textInterface());
    QCOMPARE(statusLine->textInterface()->text(0, 4), "O.K.");
    QAccessibleInterface* label = QAccessible::queryAccessibleInterface(plain);
    QCOMPARE(label->role(), QAccessible::StaticText);
    QVERIFY(!label->textInterface());
}

void FormTest::iconImagesAreTheFoldersWithSharpEnlargements()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QImage small(16, 16, QImage::Format_ARGB32);
    small.fill(Qt::red);
    QImage large(32, 32, QImage::Format_ARGB32);
    large.fill(Qt::blue);
    // One green pixel in the blue image shows how the image is enlarged: smoothing would blend it
    // with its neighbours.
    large.setPixel(0, 0, qRgba(0, 255, 0, 255));
    QVERIFY(small.save(folder.filePath("16.png")));
    QVERIFY(large.save(folder.filePath("32.png")));
    // A file that is no image must be passed over without adding an entry.
    QFile notAnImage(folder.filePath("readme.txt"));
    QVERIFY(notAnImage.open(QIODevice::WriteOnly));
    notAnImage.write("no image");
    notAnImage.close();

    const std::vector<QImage> images = IconImagesIn(folder.path());
    QList<int> widths;
    for (const QImage& image : images)
        widths << image.width();
    // The two files come first, then the larger one doubled and doubled again. A mismatch ends the
    // test here, before the indexes below are used.
    QCOMPARE(widths, (QList<int>{16, 32, 64, 128}));
    // QImage::scaled uses the fast transformation by default, which repeats pixels without
    // smoothing.
    QCOMPARE(images[2].convertToFormat(QImage::Format_ARGB32), large.scaled(64, 64));
    // From 32 to 128 each pixel becomes a 4 by 4 block, so green covers 0 to 3 in both directions
    // and blue starts at (4, 4).
    QCOMPARE(images[3].pixel(3, 3), qRgba(0, 255, 0, 255));
    QCOMPARE(images[3].pixel(4, 4), qRgba(0, 0, 255, 255));
    QVERIFY(IconImagesIn(folder.filePath("missing")).empty());
}

int main(int argc, char** argv)
{
    // Qt needs the application object before any widget is made, so it comes before the tests run
    // and outlives them.
    TApplication application(argc, argv);
    FormTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "form_test.moc"
