#pragma once
// The output control of the main window: it shows where the next message goes, true at
// every moment (the service tells of every port, subscription and choice that changes it),
// and drops down the choice: the mapper, the built-in synthesizer alone, or sequencer ports,
// as many as wanted. A choice lasts for the run; the hint shows how to start with it.

#include "midiports.h"
#include "tchoicebutton.h"

#include <QObject>

#include <functional>
#include <vector>

class OutputChooser : public QObject {
    Q_OBJECT

public:
    explicit OutputChooser(TChoiceButton& control);
    ~OutputChooser() override;
    OutputChooser(const OutputChooser&) = delete;
    OutputChooser& operator=(const OutputChooser&) = delete;

    // Shows the state as it is now, and refills the list while it is down.
    void Refresh();

private:
    void fillList(const winmm::OutputState& state);
    void choose(int index);
    void addChoice(const QString& caption, bool checked, bool enabled, std::function<void()> choice);

    TChoiceButton& control_;
    std::vector<std::function<void()>> choices_;  // by the list's entries
};
