#include "commandline.h"

#include <QCommandLineParser>
#include <QStringList>

#include <algorithm>

namespace {

constexpr auto programName = "miditest";

// The toolkit's own options, which the application takes from the arguments when it starts:
// known here only so that they are no mistake.
const char* const toolkitOptionsWithValue[] = {
    "platform",    "platformpluginpath", "platformtheme", "plugin",  "qmljsdebugger", "qwindowgeometry",
    "qwindowicon", "qwindowtitle",       "session",       "display", "geometry",      "style",
    "stylesheet",
};
const char* const toolkitFlags[] = {"reverse", "widgetcount", "nograb", "dograb"};

void addToolkitOptions(QCommandLineParser& parser)
{
    for (const char* name : toolkitOptionsWithValue) {
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char* name : toolkitFlags) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

CommandLine refused(const QString& error)
{
    CommandLine command;
    command.action = CommandLine::Action::Refuse;
    command.error = error + QStringLiteral(" (see %1 --help)").arg(QLatin1String(programName));
    return command;
}

}  // namespace

CommandLine readCommandLine(int argc, const char* const* argv, const char* portSetting)
{
    QCommandLineParser parser;
    // The toolkit's options are single words after one dash (-platform): "-pl" is no -p -l.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(QStringLiteral(
        "A console for testing MIDI output: compose a short message and send it, play a test note, reset.\n"
        "Messages play on the built-in synthesizer, or on the sequencer ports named with -p while they exist."));
    const QCommandLineOption port(
        {QStringLiteral("p"), QStringLiteral("port")},
        QStringLiteral("Play on these sequencer ports, separated by commas, each CLIENT:PORT or CLIENT (port 0); "
                       "CLIENT is a client number or a name, or a part of a client's or a port's name. A port that "
                       "is not there yet, or comes back after it went, is connected when it appears. Without -p, "
                       "MIDITEST_PORT gives them."),
        QStringLiteral("ports"));
    const QCommandLineOption synthesizer(
        {QStringLiteral("s"), QStringLiteral("synthesizer")},
        QStringLiteral("Play on the built-in synthesizer alone, even while the sequencer port has receivers."));
    const QCommandLineOption list({QStringLiteral("l"), QStringLiteral("list")},
                                  QStringLiteral("List the sequencer ports that -p can name, and exit."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help, and exit."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version, and exit."));
    parser.addOptions({port, synthesizer, list, help, version});
    addToolkitOptions(parser);

    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (!parser.parse(arguments))
        return refused(parser.errorText());
    if (!parser.positionalArguments().isEmpty())
        return refused(QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().constFirst()));

    CommandLine command;
    if (parser.isSet(help)) {
        command.action = CommandLine::Action::ShowHelp;
        command.helpText = parser.helpText().replace(QStringLiteral("<executable_name>"), QLatin1String(programName));
        return command;
    }
    if (parser.isSet(version)) {
        command.action = CommandLine::Action::ShowVersion;
        return command;
    }
    if (parser.isSet(list)) {
        command.action = CommandLine::Action::ListPorts;
        return command;
    }
    const bool named = parser.isSet(port);
    if (parser.isSet(synthesizer)) {
        if (named)
            return refused(QStringLiteral("-p and -s exclude each other"));
        command.output.route = winmm::OutputChoice::Route::Synthesizer;
        return command;
    }
    if (named || portSetting != nullptr) {
        const QString text = named ? parser.values(port).join(QLatin1Char(',')) : QString::fromLocal8Bit(portSetting);
        winmm::PortNames parsed = winmm::parsePortNames(text.toStdString());
        if (!parsed.error.empty())
            return refused((named ? QStringLiteral("-p: ") : QStringLiteral("MIDITEST_PORT: ")) +
                           QString::fromStdString(parsed.error));
        command.output.ports = std::move(parsed.names);
    }
    return command;
}

QString portListing(const std::vector<winmm::ReceivingPort>& ports)
{
    struct Line {
        QString address, client, port;
    };
    std::vector<Line> lines;
    qsizetype addressWidth = 0;
    qsizetype clientWidth = 0;
    for (const auto& port : ports) {
        Line& line =
            lines.emplace_back(Line{QStringLiteral("%1:%2").arg(port.client).arg(port.port),
                                    QString::fromStdString(port.clientName), QString::fromStdString(port.portName)});
        addressWidth = std::max(addressWidth, line.address.size());
        clientWidth = std::max(clientWidth, line.client.size());
    }
    QString listing;
    for (const Line& line : lines)
        listing += line.address.leftJustified(addressWidth + 2) + line.client.leftJustified(clientWidth + 2) +
                   line.port + QLatin1Char('\n');
    return listing;
}
