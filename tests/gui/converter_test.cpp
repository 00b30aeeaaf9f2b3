// The number converter: each key released in one field rewrites the other one.

#include "windowtest.h"

#include <QApplication>

// Types into the decimal field dne and the hexadecimal field hne of the main window and checks
// what the other field shows. The data-driven tests first type 123 or 7B into the opposite field,
// so a rejected input has a known earlier value to fall back on. Both fields work on one shared
// value, of which the low 16 bits are shown. The remaining tests look at single key releases,
// because it is the release, and the field that receives it, that decides which text is rewritten.
class ConverterTest : public WindowTest {
    Q_OBJECT

private slots:
    void hexToDecimal_data();
    void hexToDecimal();
    void decimalToHex_data();
    void decimalToHex();
    void typingOneFGShowsEachAcceptedValue();
    void tabFromHexRewritesHexOnItsRelease();
    void mouseClickIntoDecimalRewritesNothing();
    void rejectedDecimalShowsTheLastValueFromEitherField();

private:
    // Clicks into the field and selects its text, then types over it key by key, as a
    // person does; an empty text is typed as Backspace.
    void typeInto(TEdit* field, const QString& typed)
    {
        // The click gives the field the focus. The keys that follow are sent to the window, which
        // passes them on to the focused control.
        QTest::mouseClick(field, Qt::LeftButton);
        window_->type(Qt::Key_A, Qt::ControlModifier);
        if (typed.isEmpty())
            window_->type(Qt::Key_Backspace);
        for (QChar c : typed)
            QTest::keyClick(form().windowHandle(), c.toLatin1());
    }
};

// Before each row the value is 0x7B (123), read from the other field.

void ConverterTest::hexToDecimal_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("decimal");
    QTest::newRow("FF") << "FF"
                        << "255";
    QTest::newRow("ff") << "ff"
                        << "255";
    QTest::newRow("FFFF") << "FFFF"
                          << "65535";
    // 0x10000 needs 17 bits and its low 16 bits are zero. In the next row 0x12345 leaves 0x2345,
    // which is 9029.
    QTest::newRow("10000") << "10000"
                           << "0";
    QTest::newRow("12345") << "12345"
                           << "9029";
    QTest::newRow("FFFFFFFF") << "FFFFFFFF"
                              << "65535";
    // An emptied hex field counts as zero, unlike an emptied decimal field, which keeps the
    // previous value.
    QTest::newRow("emptied") << ""
                             << "0";
    QTest::newRow("1FG keeps 1F") << "1FG"
                                  << "31";
    // Eight digits are accepted and the ninth is not, so the value stays 0x12345678, whose low 16
    // bits 0x5678 are 22136.
    QTest::newRow("123456789 keeps 12345678") << "123456789"
                                              << "22136";
    QTest::newRow("leading space keeps the previous value") << " 1F"
                                                            << "123";
}

void ConverterTest::hexToDecimal()
{
    QFETCH(QString, typed);
    QFETCH(QString, decimal);
    typeInto(form().dne, "123");
    typeInto(form().hne, typed);
    QCOMPARE(form().dne->Text(), decimal);
    // The field being typed in keeps its text as typed, including lower case and rejected
    // characters.
    QCOMPARE(form().hne->Text(), typed);
}

void ConverterTest::decimalToHex_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("hex");
    // Hex is padded with zeros to at least three digits.
    QTest::newRow("255") << "255"
                         << "0FF";
    QTest::newRow("65535") << "65535"
                           << "FFFF";
    QTest::newRow("65536") << "65536"
                           << "000";
    // 70000 - 65536 = 4464, which is 0x1170.
    QTest::newRow("70000") << "70000"
                           << "1170";
    QTest::newRow("100000") << "100000"
                            << "86A0";
    QTest::newRow("-1") << "-1"
                        << "FFFF";
    QTest::newRow("-32768") << "-32768"
                            << "8000";
    QTest::newRow("32768") << "32768"
                           << "8000";
    QTest::newRow("-65536") << "-65536"
                            << "000";
    // As a 32-bit number this is 0x80000001; its low 16 bits are 1, shown as 001.
    QTest::newRow("-2147483647") << "-2147483647"
                                 << "001";
    // Rejected when complete: the value typed one key before, -214748364, stays.
    QTest::newRow("-2147483648") << "-2147483648"
                                 << "3334";
    QTest::newRow("$1F") << "$1F"
                         << "01F";
    QTest::newRow("$1f") << "$1f"
                         << "01F";
    QTest::newRow("$1F after spaces") << "  $1F"
                                      << "01F";
    QTest::newRow("+7") << "+7"
                        << "007";
    QTest::newRow("007") << "007"
                         << "007";
    QTest::newRow("7 after spaces") << "  7"
                                    << "007";
    QTest::newRow("7 and a space keeps 7") << "7 "
                                           << "007";
    QTest::newRow("emptied keeps the previous value") << ""
                                                      << "07B";
    QTest::newRow("a lone minus keeps the previous value") << "-"
                                                           << "07B";
}

void ConverterTest::decimalToHex()
{
    QFETCH(QString, typed);
    QFETCH(QString, hex);
    typeInto(form().hne, "7B");
    typeInto(form().dne, typed);
    QCOMPARE(form().hne->Text(), hex);
    QCOMPARE(form().dne->Text(), typed);
}

void ConverterTest::typingOneFGShowsEachAcceptedValue()
{
    typeInto(form().hne, "");
    QStringList shown;
    // The keys are sent directly, since typeInto would select the text again before each one. G is
    // rejected, so the decimal field goes on showing 0x1F.
    for (char c : {'1', 'F', 'G'}) {
        QTest::keyClick(form().windowHandle(), c);
        shown << form().dne->Text();
    }
    QCOMPARE(shown, QStringList({"1", "31", "31"}));
}

void ConverterTest::tabFromHexRewritesHexOnItsRelease()
{
    typeInto(form().hne, "ff");
    QCOMPARE(form().dne->Text(), "255");
    // Pressing Tab moves the focus to the decimal field, so that field gets the release and
    // rewrites the hex one: ff becomes 0FF.
    window_->type(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form().dne);
    QCOMPARE(form().hne->Text(), "0FF");
}

void ConverterTest::mouseClickIntoDecimalRewritesNothing()
{
    typeInto(form().hne, "ff");
    // A mouse click moves the focus without a key release, so the hex text stays as typed until
    // End is released in the decimal field.
    QTest::mouseClick(form().dne, Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), form().dne);
    QCOMPARE(form().hne->Text(), "ff");
    window_->type(Qt::Key_End);
    QCOMPARE(form().hne->Text(), "0FF");
}

void ConverterTest::rejectedDecimalShowsTheLastValueFromEitherField()
{
    typeInto(form().hne, "abc");
    // The value left by the hex field is 0xABC. The x is no number, so the hex field shows that
    // value again, now in upper case.
    typeInto(form().dne, "x");
    QCOMPARE(form().hne->Text(), "ABC");
    QCOMPARE(ConvValue, 0xABC);
}

MIDITEST_GUI_MAIN(ConverterTest)
#include "converter_test.moc"
