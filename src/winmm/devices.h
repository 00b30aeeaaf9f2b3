#pragma once
// The devices behind the mapper, found once and shared by every handle: the built-in
// synthesizer and the sequencer port.

#include "mapperoutput.h"
#include "midiports.h"
#include "sequencerport.h"
#include "synthesizer.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace winmm {

// Where the devices come from: the system's, or a test's own.
struct Environment {
    std::function<std::unique_ptr<Synthesizer>()> loadSynthesizer;
    std::function<Opening<SequencerPort>()> openSequencer;

    // The built-in synthesizer with the system's soundfonts and sound servers, the system's
    // sequencer.
    static Environment system();
};

class Devices {
public:
    explicit Devices(Environment environment) : environment_(std::move(environment)) {}

    // A new handle's output, or null when neither the synthesizer nor the sequencer opens.
    std::unique_ptr<MapperOutput> openMapper();
    // Underruns of the synthesizer's audio output while handles use it.
    std::uint64_t audioUnderruns();
    // What new handles play on, and the destinations the sequencer port connects to, from its
    // opening on.
    void choose(OutputChoice choice);
    OutputState state();
    // Called on the sequencer's watching thread whenever a port or a subscription comes or
    // goes, from the sequencer's opening on.
    void onChange(std::function<void()> changed);

private:
    std::shared_ptr<MidiOutput> openSynthesizer();
    // The sequencer port, opened when first needed; null while there is none.
    SequencerPort* sequencer();

    Environment environment_;
    // Loaded once: the soundfont stays in memory so that reopening costs no load and no
    // program ever waits for its samples. Found again while it is not there.
    std::unique_ptr<Synthesizer> synthesizer_;
    bool synthesizerOpens_ = false;  // as the last handle's opening found it: a soundfont loads
    // Lives for the process, so that the connections users make survive a reset.
    std::shared_ptr<SequencerPort> sequencer_;
    std::string noSequencer_;  // why sequencer_ is null, when it was looked for last
    OutputChoice choice_;
    std::function<void()> changed_;
    bool toldNoSequencer_ = false;
};

}  // namespace winmm
