#include "outputtext.h"

#include <QStringList>

#include <algorithm>

namespace {

QString text(const std::string& text)
{
    return QString::fromStdString(text);
}

QString address(const winmm::ReceivingPort& port)
{
    return QStringLiteral("%1:%2").arg(port.client).arg(port.port);
}

// Where messages go while the mapper routes them, said as the end of a sentence.
QString receiversPhrase(const winmm::OutputState& state, const QString& synthesizer)
{
    if (state.receivers.size() == 1)
        return address(state.receivers.front()) + QLatin1Char(' ') + text(state.receivers.front().clientName);
    if (state.receivers.size() > 1)
        return QStringLiteral("%1 receivers").arg(state.receivers.size());
    return state.synthesizer ? synthesizer : QStringLiteral("nothing plays");
}

// The argument as the shell reads it back unchanged.
QString shellWord(const QString& word)
{
    static const QString plain =
        QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_.,:/+-");
    if (!word.isEmpty() && std::all_of(word.begin(), word.end(), [](QChar c) { return plain.contains(c); }))
        return word;
    QString quoted = word;
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

}  // namespace

QString OutputSummary(const winmm::OutputState& state)
{
    if (state.route == winmm::OutputChoice::Route::Synthesizer)
        return state.synthesizer ? QStringLiteral("built-in synthesizer")
                                 : QStringLiteral("built-in synthesizer: no soundfont, nothing plays");
    QStringList away;
    for (const winmm::ChosenPort& chosen : state.chosen) {
        if (!chosen.connected)
            away << text(chosen.name.text);
    }
    if (away.isEmpty())
        return receiversPhrase(state, QStringLiteral("built-in synthesizer"));
    return away.join(QStringLiteral(", ")) + QStringLiteral(": away, ") +
           receiversPhrase(state, QStringLiteral("the synthesizer plays"));
}

QString PortEntry(const winmm::ReceivingPort& port)
{
    QString entry =
        address(port) + QStringLiteral("  ") + text(port.clientName) + QStringLiteral(": ") + text(port.portName);
    if (port.passesOn)
        entry += QStringLiteral(" (passes messages on, makes no sound by itself)");
    return entry;
}

winmm::PortName PortChoice(const winmm::ReceivingPort& port)
{
    winmm::PortName name{port.clientName, std::nullopt, port.clientName};
    if (port.port != 0) {
        name.port = port.port;
        name.text += ':' + std::to_string(port.port);
    }
    return name;
}

QString StartCommand(const winmm::OutputState& state)
{
    QString command = QStringLiteral("miditest");
    if (state.route == winmm::OutputChoice::Route::Synthesizer)
        return command + QStringLiteral(" -s");
    QStringList names;
    for (const winmm::ChosenPort& chosen : state.chosen)
        names << text(chosen.name.text);
    if (!names.isEmpty())
        command += QStringLiteral(" -p ") + shellWord(names.join(QLatin1Char(',')));
    return command;
}
