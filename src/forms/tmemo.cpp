#include "tmemo.h"

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent)
{
    setFocusPolicy(Qt::ClickFocus);
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}
