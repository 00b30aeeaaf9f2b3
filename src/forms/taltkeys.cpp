#include "taltkeys.h"

#include <QKeyEvent>

bool TAltKeys::eventFilter(QObject* /*watched*/, QEvent* event)
{
    // An accelerator arrives as a shortcut event before any key press; what comes as a key
    // press with Alt is a combination without one.
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    const QString text = key->text();
    return key->modifiers() & Qt::AltModifier && !text.isEmpty() && text[0].isPrint();
}
