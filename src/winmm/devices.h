#pragma once
// The devices behind the mapper, found once and shared by every handle: the synthesizer
// engine with its soundfont, its audio output while handles use it, and the sequencer port.

#include "audiooutput.h"
#include "midioutput.h"
#include "sequencerport.h"
#include "synthengine.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace winmm {

// Where the devices come from: the system's places and drivers, or a test's own.
struct Environment {
    std::vector<std::filesystem::path> soundfonts;
    AudioOutput::SinkOpener openAudio;
    std::function<std::unique_ptr<SequencerPort>()> openSequencer;

    static Environment system();
};

class Devices {
public:
    explicit Devices(Environment environment) : environment_(std::move(environment)) {}

    // A new handle's output, or null when neither the synthesizer nor the sequencer opens.
    std::unique_ptr<MidiOutput> openMapper();
    // Underruns of the synthesizer's audio output while handles use it.
    std::uint64_t audioUnderruns();

private:
    std::shared_ptr<MidiOutput> openSynthesizer();
    std::shared_ptr<SubscribableOutput> openSequencer();

    Environment environment_;
    // Loaded once, while the first open returns: the soundfont stays in memory so that
    // reopening costs no load and no program ever waits for its samples.
    std::unique_ptr<SynthEngine> engine_;
    std::weak_ptr<AudioOutput> audio_;
    // Lives for the process, so that the connections users make survive a reset.
    std::shared_ptr<SequencerPort> sequencer_;
};

}  // namespace winmm
