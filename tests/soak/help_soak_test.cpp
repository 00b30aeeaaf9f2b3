// The help window opened with the Help button and closed, a thousand times: each close frees
// the window and the heap stays where it was.

#include "heapusage.h"
#include "mainwindow.h"

#include "helpu.h"

#include <QPointer>
#include <QRegularExpression>

class HelpSoakTest : public QObject {
    Q_OBJECT

private slots:
    void thousandOpensAndClosesKeepTheHeapFlat();

private:
    void openAndClose(Tfbrelox& form, int times);
};

void HelpSoakTest::openAndClose(Tfbrelox& form, int times)
{
    for (int i = 0; i < times; ++i) {
        QTest::mouseClick(form.helpb, Qt::LeftButton);
        QPointer<Thelpf> help = ::helpf;
        QVERIFY2(help, qPrintable(QString("no help window at open %1").arg(i)));
        help->Close();
        // What the event loop does between two clicks: the deferred delete of the closed
        // window, and the window system's events, which otherwise pile up.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        QVERIFY2(help.isNull(), qPrintable(QString("help window %1 not freed").arg(i)));
    }
}

void HelpSoakTest::thousandOpensAndClosesKeepTheHeapFlat()
{
    // The offscreen platform cannot stack windows; anything else it warns about fails.
    QTest::failOnWarning(QRegularExpression("^(?!This plugin does not support).*"));
    MainWindow window;
    QVERIFY(window.Start());

    openAndClose(window.form(), 50);
    if (QTest::currentTestFailed())
        return;
    const std::size_t before = heapInUse();
    openAndClose(window.form(), 1'000);
    if (QTest::currentTestFailed())
        return;
    const std::size_t after = heapInUse();
    QVERIFY2(after < before + 512 * 1024, qPrintable(QString("heap grew from %1 to %2 bytes").arg(before).arg(after)));
}

MIDITEST_GUI_MAIN(HelpSoakTest)
#include "help_soak_test.moc"
