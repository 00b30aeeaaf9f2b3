// MIDI Test: a console for testing MIDI output.

#include "breloxu.h"
#include "commandline.h"
#include "displayguard.h"
#include "midiports.h"
#include "productname.h"
#include "tapplication.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

void print(std::FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
}

int listPorts()
{
    const winmm::ReceivingPorts listing = winmm::listReceivingPorts();
    if (!listing.error.empty()) {
        print(stderr, QStringLiteral("miditest: %1\n").arg(QString::fromStdString(listing.error)));
        return 1;
    }
    print(stdout, portListing(listing.ports));
    return 0;
}

}  // namespace

int main(int argc, char* argv[])
{
    const CommandLine command = readCommandLine(argc, argv, std::getenv("MIDITEST_PORT"));
    switch (command.action) {
    case CommandLine::Action::Refuse:
        print(stderr, QStringLiteral("miditest: %1\n").arg(command.error));
        return 2;
    case CommandLine::Action::ShowHelp:
        print(stdout, command.helpText);
        return 0;
    case CommandLine::Action::ShowVersion:
        print(stdout, QStringLiteral("miditest %1\n").arg(QStringLiteral(MIDITEST_VERSION)));
        return 0;
    case CommandLine::Action::ListPorts:
        return listPorts();
    case CommandLine::Action::OpenWindow:
        break;
    }
    if (command.output.route != winmm::OutputChoice::Route::Mapper || !command.output.ports.empty())
        winmm::chooseOutput(command.output);

    std::unique_ptr<TApplication> application;
    {
        const DisplayGuard guard;
        application = std::make_unique<TApplication>(argc, argv);
    }
    Application->Initialize();
    Application->SetTitle(productName);
    Application->CreateForm(fbrelox);
    return Application->Run();
}
