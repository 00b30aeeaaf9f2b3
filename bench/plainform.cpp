// The floor for start-up and memory figures: the main window's form written in plain Qt
// Widgets, its 15 controls at the same places with the same captions and font, and nothing
// behind them (no MIDI, no class library, no .ui).

#include <QApplication>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>

namespace {

template <typename Control>
Control* place(QWidget* parent, int x, int y, int width, int height)
{
    auto* control = new Control(parent);
    control->setGeometry(x, y, width, height);
    return control;
}

void button(QWidget* form, const char* caption, int x, int width)
{
    place<QPushButton>(form, x, 225, width, 25)->setText(caption);
}

void byteBox(QWidget* form, const char* title, int x, const char* text)
{
    auto* box = place<QGroupBox>(form, x, 165, 86, 50);
    box->setTitle(title);
    place<QLineEdit>(box, 25, 19, 51, 21)->setText(text);
}

}  // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QFont::insertSubstitutions("MS Sans Serif", {"Liberation Sans", "Arial", "Helvetica"});
    QWidget form;
    form.setWindowTitle("Quorvane MIDI Test");
    form.setFont(QFont("MS Sans Serif", 8));
    form.setFixedSize(337, 255);
    place<QPlainTextEdit>(&form, 5, 10, 326, 106);
    place<QLabel>(&form, 5, 120, 326, 36)->setText("lal");
    byteBox(&form, " byte 0&0 hex  ", 5, "ded");
    byteBox(&form, " byte 0&1 hex ", 100, "ved");
    byteBox(&form, " byte 0&2 hex ", 195, "ned");
    place<QLineEdit>(&form, 290, 170, 41, 21)->setText("000");
    place<QLineEdit>(&form, 290, 195, 41, 21)->setText("000");
    button(&form, "Send to &MIDI", 5, 106);
    button(&form, "&Reset", 115, 56);
    button(&form, "&On 01", 175, 51);
    button(&form, "O&ff 01", 230, 51);
    button(&form, "&Help", 285, 46);
    form.show();
    return application.exec();
}
