#pragma once
// The devices behind the mapper, found once and shared by every handle: the built-in
// synthesizer and the sequencer port. The program looks for them on a thread of their own
// from its start (prepare), so that its first open finds them ready.

#include "midioutput.h"
#include "sequencerport.h"
#include "synthesizer.h"

#include <functional>
#include <future>
#include <memory>

namespace winmm {

// Where the devices come from: the system's, or a test's own.
struct Environment {
    std::function<std::unique_ptr<Synthesizer>()> loadSynthesizer;
    std::function<std::unique_ptr<SequencerPort>()> openSequencer;

    // The synthesizer module beside the program, the system's sequencer.
    static Environment system();
};

class Devices {
public:
    explicit Devices(Environment environment) : environment_(std::move(environment)) {}
    // Waits for a preparation still under way.
    ~Devices();
    Devices(const Devices&) = delete;
    Devices& operator=(const Devices&) = delete;

    // Starts finding the devices and opening the synthesizer's output on a thread of their
    // own; the next openMapper takes what it found.
    void prepare();
    // A new handle's output, or null when neither the synthesizer nor the sequencer opens.
    std::unique_ptr<MidiOutput> openMapper();
    // Underruns of the synthesizer's audio output while handles use it.
    std::uint64_t audioUnderruns();

private:
    struct Found {
        std::unique_ptr<Synthesizer> synthesizer;
        std::shared_ptr<MidiOutput> synthesizerOutput;  // for the first handle
        std::unique_ptr<SequencerPort> sequencer;
    };

    static Found find(const Environment& environment);
    void takePrepared();
    std::shared_ptr<MidiOutput> openSynthesizer();

    Environment environment_;
    std::future<Found> preparation_;
    // Loaded once: the soundfont stays in memory so that reopening costs no load and no
    // program ever waits for its samples. Found again while it is not there.
    std::unique_ptr<Synthesizer> synthesizer_;
    std::shared_ptr<MidiOutput> preparedOutput_;
    // Lives for the process, so that the connections users make survive a reset.
    std::shared_ptr<SequencerPort> sequencer_;
};

}  // namespace winmm
