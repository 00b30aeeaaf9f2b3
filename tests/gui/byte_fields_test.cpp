// The message byte fields: what a commit by Enter or by leaving the field makes of the text.

#include "windowtest.h"

#include <QApplication>
#include <QSignalSpy>

class ByteFieldsTest : public WindowTest {
    Q_OBJECT

private slots:
    void commit_data();
    void commit();
    void secondEnterChangesNothing();
    void tabShowsTheNextFieldsByteSelected();

private:
    // Puts the focus into the field of byte index (Alt+0, Alt+1, Alt+2) and replaces its
    // whole text with text, typed key by key; the field is not committed.
    void typeInto(int index, const QString& text)
    {
        window_->type(Qt::Key_0 + index, Qt::AltModifier);
        window_->type(Qt::Key_A, Qt::ControlModifier);
        if (text.isEmpty())
            window_->type(Qt::Key_Backspace);
        for (QChar c : text)
            QTest::keyClick(form().windowHandle(), c.toLatin1());
    }
    TEdit* field(int index) { return std::array{form().ded, form().ved, form().ned}[index]; }
};

void ByteFieldsTest::commit_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("commitKey");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("byteAfter");
    QTest::addColumn<QString>("textAfter");

    struct Row {
        const char* text;
        int byteAfter;
        const char* textAfter;
    };
    // The byte holds 0x90 before each commit.
    const Row rows[] = {
        {"90", 0x90, "090"},       {"7f", 0x7F, "07F"},           {"1FF", 0xFF, "0FF"},  {"100", 0x00, "000"},
        {"FFFFFFFF", 0xFF, "0FF"}, {"0000000000C3", 0xC3, "0C3"}, {"", 0x00, "000"},     {"zz", 0x90, "090"},
        {" 12", 0x90, "090"},      {"-1", 0x90, "090"},           {"0x12", 0x90, "090"}, {"123456789", 0x90, "090"},
    };
    const char* names[] = {"ded", "ved", "ned"};
    for (int index = 0; index < 3; ++index) {
        for (auto [key, how] : {std::pair{int(Qt::Key_Return), "Enter"}, std::pair{int(Qt::Key_Tab), "Tab"}}) {
            for (const Row& row : rows) {
                QTest::addRow("%s '%s' %s", names[index], row.text, how)
                    << index << key << QString(row.text) << row.byteAfter << QString(row.textAfter);
            }
        }
    }
}

void ByteFieldsTest::commit()
{
    QFETCH(int, index);
    QFETCH(int, commitKey);
    QFETCH(QString, text);
    QFETCH(int, byteAfter);
    QFETCH(QString, textAfter);

    typeInto(index, "90");
    window_->type(Qt::Key_Return);
    QCOMPARE(MidiMsg[index], 0x90);

    typeInto(index, text);
    QCOMPARE(field(index)->Text(), text);
    QCOMPARE(MidiMsg[index], 0x90);
    window_->type(commitKey);

    QCOMPARE(int(MidiMsg[index]), byteAfter);
    QCOMPARE(field(index)->Text(), textAfter);
    QCOMPARE(QApplication::focusWidget() == field(index), commitKey == Qt::Key_Return);
    QVERIFY(window_->memoLines().isEmpty());
}

void ByteFieldsTest::secondEnterChangesNothing()
{
    typeInto(2, "7f");
    window_->type(Qt::Key_Return);
    QCOMPARE(form().ned->Text(), "07F");
    QSignalSpy rewrites(form().ned, &QLineEdit::textChanged);
    window_->type(Qt::Key_Return);
    QCOMPARE(rewrites.count(), 0);
    QCOMPARE(form().ned->Text(), "07F");
    QCOMPARE(MidiMsg[2], 0x7F);
    QCOMPARE(QApplication::focusWidget(), form().ned);
}

void ByteFieldsTest::tabShowsTheNextFieldsByteSelected()
{
    typeInto(0, "c1");
    window_->type(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form().ved);
    QCOMPARE(form().ded->Text(), "0C1");
    QCOMPARE(form().ved->Text(), "036");
    QCOMPARE(form().ved->selectedText(), "036");

    QTest::keyClick(form().windowHandle(), '2');
    window_->type(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form().ned);
    QCOMPARE(form().ned->selectedText(), "080");
    window_->type(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form().sendb);

    window_->output().clearRecords();
    window_->type(Qt::Key_Return);
    QCOMPARE(window_->output().records().at(0).value, DWORD{0x008002C1});
}

MIDITEST_GUI_MAIN(ByteFieldsTest)
#include "byte_fields_test.moc"
