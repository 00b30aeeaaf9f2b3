#include "outputchooser.h"

#include "outputtext.h"

#include <QMetaObject>

#include <algorithm>

namespace {

using winmm::OutputChoice;

bool connectedTo(const winmm::ChosenPort& chosen, const winmm::ReceivingPort& port)
{
    return chosen.connected && chosen.connected->client == port.client && chosen.connected->port == port.port;
}

// The destinations chosen now, but those that match drop.
std::vector<winmm::PortName> chosenNames(const winmm::OutputState& state,
                                         const std::function<bool(const winmm::ChosenPort&)>& drop)
{
    std::vector<winmm::PortName> names;
    if (state.route == OutputChoice::Route::Mapper) {
        for (const winmm::ChosenPort& chosen : state.chosen) {
            if (!drop(chosen))
                names.push_back(chosen.name);
        }
    }
    return names;
}

}  // namespace

OutputChooser::OutputChooser(TChoiceButton& control) : control_(control)
{
    connect(&control_, &TChoiceButton::OnDropDown, this, [this] { fillList(winmm::outputState()); });
    connect(&control_, &TChoiceButton::OnChoose, this, [this](TObject*, int index) { choose(index); });
    winmm::watchOutput([this] { QMetaObject::invokeMethod(this, &OutputChooser::Refresh, Qt::QueuedConnection); });
}

OutputChooser::~OutputChooser()
{
    winmm::watchOutput({});
}

void OutputChooser::Refresh()
{
    const winmm::OutputState state = winmm::outputState();
    control_.SetValue(OutputSummary(state));
    QString hint = QStringLiteral("Start with this choice: ") + StartCommand(state);
    if (!state.noSequencer.empty())
        hint = QString::fromStdString(state.noSequencer) + QLatin1Char('\n') + hint;
    control_.SetHint(hint);
    if (control_.DroppedDown())
        fillList(state);
}

void OutputChooser::fillList(const winmm::OutputState& state)
{
    control_.ClearChoices();
    choices_.clear();
    const bool mapper = state.route == OutputChoice::Route::Mapper;
    addChoice(QStringLiteral("MIDI mapper: the port's receivers, else the built-in synthesizer"),
              mapper && state.chosen.empty(), true, [] {
                  winmm::chooseOutput({OutputChoice::Route::Mapper, {}});
              });
    addChoice(QStringLiteral("Built-in synthesizer alone"), !mapper, state.synthesizer, [] {
        winmm::chooseOutput({OutputChoice::Route::Synthesizer, {}});
    });
    if (!state.noSequencer.empty()) {
        control_.AddNote(QString::fromStdString(state.noSequencer));
        return;
    }
    control_.AddNote(state.ports.empty() ? QStringLiteral("No sequencer port can receive")
                                         : QStringLiteral("Sequencer ports (each one ticked receives):"));
    for (const winmm::ReceivingPort& port : state.ports) {
        const auto isThisPort = [port](const winmm::ChosenPort& chosen) { return connectedTo(chosen, port); };
        const bool ticked = mapper && std::any_of(state.chosen.begin(), state.chosen.end(), isThisPort);
        addChoice(PortEntry(port), ticked, true, [state, port, ticked, isThisPort] {
            std::vector<winmm::PortName> names = chosenNames(state, isThisPort);
            if (!ticked)
                names.push_back(PortChoice(port));
            winmm::chooseOutput({OutputChoice::Route::Mapper, std::move(names)});
        });
    }
    for (const winmm::ChosenPort& away : state.chosen) {
        if (away.connected || !mapper)
            continue;
        const std::string name = away.name.text;
        addChoice(QString::fromStdString(name) + QStringLiteral(": away"), true, true, [state, name] {
            const auto isThisName = [&name](const winmm::ChosenPort& chosen) { return chosen.name.text == name; };
            winmm::chooseOutput({OutputChoice::Route::Mapper, chosenNames(state, isThisName)});
        });
    }
}

void OutputChooser::addChoice(const QString& caption, bool checked, bool enabled, std::function<void()> choice)
{
    control_.AddChoice(caption, checked, enabled);
    choices_.push_back(std::move(choice));
}

void OutputChooser::choose(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= choices_.size())
        return;
    const std::function<void()> choice = choices_[static_cast<std::size_t>(index)];
    choice();
    Refresh();
}
