// Forms as the desktop shows them: in front and active when shown.

#include "tapplication.h"
#include "tedit.h"
#include "tform.h"

#include <QRegularExpression>
#include <QTest>

#include <memory>

class FormTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // The offscreen platform cannot stack windows or pass size limits on and says so.
        QTest::failOnWarning(QRegularExpression("^(?!This plugin does not support).*"));
    }

    void shownFormComesUpActiveWithTheFocusInItsFirstControl();

private:
    // A form with two edits, "first" and "second" in tab order.
    static std::unique_ptr<TForm> formWithEdits()
    {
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
    QVERIFY(QTest::qWaitForWindowActive(main.get()));
    QCOMPARE(QApplication::focusWidget()->objectName(), "first");
    QWidget* second = main->findChild<TEdit*>("second");
    second->setFocus(Qt::TabFocusReason);

    // Shown while another form is active, the new form takes over.
    const auto other = formWithEdits();
    other->Show();
    QVERIFY(QTest::qWaitForWindowActive(other.get()));
    QCOMPARE(QApplication::focusWidget()->objectName(), "first");
    QCOMPARE(QApplication::focusWidget()->window(), other.get());

    // Shown again, a form comes back with the focus where it was.
    main->Show();
    QVERIFY(QTest::qWaitForWindowActive(main.get()));
    QCOMPARE(QApplication::focusWidget(), second);
}

int main(int argc, char** argv)
{
    TApplication application(argc, argv);
    FormTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "form_test.moc"
