#pragma once
// The devices behind the mapper, found once and shared by every handle: the built-in
// synthesizer and the sequencer port.

#include "midioutput.h"
#include "midiports.h"
#include "sequencerport.h"
#include "synthesizer.h"

#include <functional>
#include <memory>
#include <vector>

namespace winmm {

// Where the devices come from: the system's, or a test's own.
struct Environment {
    std::function<std::unique_ptr<Synthesizer>()> loadSynthesizer;
    std::function<std::unique_ptr<SequencerPort>()> openSequencer;

    // The built-in synthesizer with the system's soundfonts and sound servers, the system's
    // sequencer.
    static Environment system();
};

class Devices {
public:
    explicit Devices(Environment environment) : environment_(std::move(environment)) {}

    // A new handle's output, or null when neither the synthesizer nor the sequencer opens.
    std::unique_ptr<MidiOutput> openMapper();
    // Underruns of the synthesizer's audio output while handles use it.
    std::uint64_t audioUnderruns();
    // The destinations the sequencer port connects to, from its opening on.
    void followPorts(std::vector<PortName> names);

private:
    std::shared_ptr<MidiOutput> openSynthesizer();

    Environment environment_;
    // Loaded once: the soundfont stays in memory so that reopening costs no load and no
    // program ever waits for its samples. Found again while it is not there.
    std::unique_ptr<Synthesizer> synthesizer_;
    // Lives for the process, so that the connections users make survive a reset.
    std::shared_ptr<SequencerPort> sequencer_;
    std::vector<PortName> followed_;
    bool toldNoSequencer_ = false;
};

}  // namespace winmm
