#include "displayguard.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>

namespace {

QString setting(const char* name)
{
    const QByteArray value = qgetenv(name);
    return QString::fromLatin1(name) +
           (value.isEmpty() ? QStringLiteral(" unset") : QStringLiteral("=") + QString::fromLocal8Bit(value));
}

// The toolkit's warnings while it looks for a display are its own business; its fatal message,
// that no platform could start, is the program's "no display".
void onStartupMessage(QtMsgType type, const QMessageLogContext&, const QString&)
{
    if (type != QtFatalMsg)
        return;
    const QString line = QStringLiteral("miditest: cannot open a display (%1, %2)\n")
                             .arg(setting("DISPLAY"), setting("WAYLAND_DISPLAY"));
    std::fputs(line.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    std::_Exit(1);
}

}  // namespace

DisplayGuard::DisplayGuard() : previous_(qInstallMessageHandler(onStartupMessage))
{
}

DisplayGuard::~DisplayGuard()
{
    qInstallMessageHandler(previous_);
}
