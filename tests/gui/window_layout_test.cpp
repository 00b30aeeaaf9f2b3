// The main window's controls, where they are, what they show, and the hints they give.

#include "windowtest.h"

#include "thints.h"

#include <QFontInfo>

// The first table pins each listed control's class, parent, place, caption, hint, tab behaviour
// and font; the second pins which hint belongs to a point of the window. Row names in the first
// table double as object names, which is how the test finds the widget to inspect. Both tests only
// read the window that the base class has started, so the captions are those shown after the
// start.
class WindowLayoutTest : public WindowTest {
    Q_OBJECT

private slots:
    void controls_data();
    void controls();
    void hintAt_data();
    void hintAt();
};

// Rectangles are x, y, width and height relative to the parent. That is why ded, ved and ned share
// one rectangle although they stand side by side: each is measured from its own group box. A
// renamed control needs its row renamed too, and the & in a caption decides the accelerators that
// the keyboard tests use.
void WindowLayoutTest::controls_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<bool>("showsHint");
    QTest::addColumn<bool>("tabStop");

    QTest::newRow("mem") << "TMemo"
                         << "Tfbrelox" << QRect(5, 10, 326, 106) << ""
                         << "errors list" << true << false;
    QTest::newRow("lal") << "TLabel"
                         << "Tfbrelox" << QRect(5, 120, 326, 36) << "O.K."
                         << "last error" << true << false;
    QTest::newRow("p0gb") << "TGroupBox"
                          << "Tfbrelox" << QRect(5, 165, 86, 50) << " byte 0&0 hex  "
                          << "midi command part 00" << true << false;
    QTest::newRow("ded") << "TEdit"
                         << "p0gb" << QRect(25, 19, 51, 21) << "090"
                         << "midi command" << true << true;
    QTest::newRow("p1gb") << "TGroupBox"
                          << "Tfbrelox" << QRect(100, 165, 86, 50) << " byte 0&1 hex "
                          << "midi command part 01" << true << false;
    QTest::newRow("ved") << "TEdit"
                         << "p1gb" << QRect(25, 19, 51, 21) << "036"
                         << "midi parameter 1" << true << true;
    QTest::newRow("p2gb") << "TGroupBox"
                          << "Tfbrelox" << QRect(195, 165, 86, 50) << " byte 0&2 hex "
                          << "midi command part 02" << true << false;
    QTest::newRow("ned") << "TEdit"
                         << "p2gb" << QRect(25, 19, 51, 21) << "080"
                         << "midi parameter 2" << true << true;
    QTest::newRow("hne") << "TEdit"
                         << "Tfbrelox" << QRect(290, 170, 41, 21) << "000"
                         << "hexa number here" << true << true;
    QTest::newRow("dne") << "TEdit"
                         << "Tfbrelox" << QRect(290, 195, 41, 21) << "000"
                         << "decimal number here" << true << true;
    QTest::newRow("sendb") << "TButton"
                           << "Tfbrelox" << QRect(5, 225, 106, 25) << "Send to &MIDI"
                           << "send command to midi" << true << true;
    QTest::newRow("rsmdb") << "TButton"
                           << "Tfbrelox" << QRect(115, 225, 56, 25) << "&Reset"
                           << "reset midi mapper" << true << true;
    QTest::newRow("plm1b") << "TButton"
                           << "Tfbrelox" << QRect(175, 225, 51, 25) << "&On 01"
                           << "on note on midi chanel 01 (play)" << true << true;
    QTest::newRow("stm1b") << "TButton"
                           << "Tfbrelox" << QRect(230, 225, 51, 25) << "O&ff 01"
                           << "off note on midi chanel 01 (stop)" << true << true;
    // The one row without a hint: the text is empty and showing is switched off as well.
    QTest::newRow("helpb") << "TButton"
                           << "Tfbrelox" << QRect(285, 225, 46, 25) << "&Help"
                           << "" << false << true;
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
    // The meta-object names the exact class, so a plain Qt widget or a further subclass in its
    // place would fail.
    QCOMPARE(control->metaObject()->className(), kind);
    QCOMPARE(control->parentWidget()->objectName(), parent);
    QCOMPARE(control->geometry(), geometry);
    // Qt keeps the caption under a different property name in group boxes and text editors than in
    // labels, line edits and buttons.
    const char* captionProperty = kind == "TGroupBox" ? "title" : kind == "TMemo" ? "plainText" : "text";
    QCOMPARE(control->property(captionProperty).toString(), caption);
    QCOMPARE(control->toolTip(), hint);
    QCOMPARE(ShowsHint(control), showsHint);
    // Only the Tab bit of the policy is tested. mem accepts focus by click, which is a different
    // bit, and still counts as no tab stop.
    QCOMPARE(bool(control->focusPolicy() & Qt::TabFocus), tabStop);
    QCOMPARE(control->font().family(), "MS Sans Serif");
    QCOMPARE(control->font().pointSize(), 8);
    // Linux has no face of that name: the one drawn must keep the caption inside the control.
    QCOMPARE(QFontInfo(control->font()).family(), "Liberation Sans");
    // The & only marks the accelerator and isn't drawn, so it must not add to the measured width.
    // "Send to MIDI" has to be narrower than 106 - 4 = 102 pixels.
    QString drawn = caption;
    drawn.remove('&');
    QVERIFY(control->fontMetrics().horizontalAdvance(drawn) < geometry.width() - 4);
}

// Positions are in the named control's own coordinates.
void WindowLayoutTest::hintAt_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<QString>("hint");
    QTest::newRow("on sendb") << "sendb" << QPoint(50, 12) << "send command to midi";
    QTest::newRow("on ded") << "ded" << QPoint(20, 10) << "midi command";
    // ded begins at x = 25 inside p0gb, so x = 10 is still on the box, and the box's hint is
    // expected instead of the edit's.
    QTest::newRow("frame of p0gb beside ded") << "p0gb" << QPoint(10, 30) << "midi command part 00";
    QTest::newRow("inside mem") << "mem" << QPoint(100, 50) << "errors list";
    QTest::newRow("on helpb") << "helpb" << QPoint(20, 12) << "";
    // A gap between controls: the wide ones end at x = 5 + 326 = 331, and y = 160 lies between the
    // label, ending at 156, and the group boxes, starting at 165.
    QTest::newRow("window background") << "Tfbrelox" << QPoint(334, 160) << "";
}

void WindowLayoutTest::hintAt()
{
    QFETCH(QString, control);
    QFETCH(QPoint, position);
    QFETCH(QString, hint);
    // findChild looks only below the form and would not find the form itself, hence the special
    // case.
    auto* widget = control == "Tfbrelox" ? &form() : form().findChild<QWidget*>(control);
    // childAt gives the deepest child under the point, or null on bare background, where the form
    // stands in. Inside mem that child is the viewport, so HintAt has to arrive at the hint of mem
    // from there.
    QWidget* under = form().childAt(widget->mapTo(&form(), position));
    QCOMPARE(HintAt(under ? under : &form()), hint);
}

MIDITEST_GUI_MAIN(WindowLayoutTest)
#include "window_layout_test.moc"
