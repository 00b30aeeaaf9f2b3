#pragma once
// The mapper: one handle's output, routed per message. While the sequencer port has
// subscribers, messages go to them; otherwise, or when the synthesizer alone is chosen, to the
// built-in synthesizer. A note off goes to the output that holds the note, wherever new
// messages go by then, and a reset reaches every output the handle has played on, so that no
// route change leaves a note sounding.

#include "midioutput.h"
#include "midiports.h"

#include <array>
#include <bitset>
#include <memory>
#include <optional>

namespace winmm {

class MapperOutput final : public MidiOutput {
public:
    // Either output may be null, not both.
    MapperOutput(std::shared_ptr<MidiOutput> synthesizer, std::shared_ptr<SubscribableOutput> sequencer,
                 OutputChoice::Route route = OutputChoice::Route::Mapper);
    // Releases the notes this handle left sounding; other handles' notes go on.
    ~MapperOutput() override;
    MapperOutput(const MapperOutput&) = delete;
    MapperOutput& operator=(const MapperOutput&) = delete;

    // MIDIERR_NOTREADY when no output would receive the message: no subscriber and no
    // synthesizer.
    MMRESULT send(const ShortMessage& message) override;
    // The synthesizer's level; the sequencer has none.
    MMRESULT setVolume(float left, float right) override;
    // Resets the current output and every other output played on since the last reset that
    // can still be reached; MIDIERR_NOTREADY when none can.
    MMRESULT reset() override;
    // Releases every note the handle left sounding, where it sounds, then routes new messages
    // as chosen.
    void choose(OutputChoice::Route route);

private:
    enum class Route { Sequencer, Synthesizer, None };
    static constexpr Route outputs[] = {Route::Sequencer, Route::Synthesizer};

    // What the handle has left on one output since its last reset there.
    struct Played {
        bool sounded = false;
        std::bitset<midiChannels*(largestDataValue + 1)> held;  // notes sounding, by channel and key
    };

    // Where a new message goes: the sequencer while its port has subscribers and the mapper
    // routes, else the synthesizer; None when nothing would receive it.
    Route currentRoute();
    bool reachable(Route route);
    MidiOutput& output(Route route);
    Played& played(Route route) { return played_[static_cast<std::size_t>(route)]; }
    MMRESULT deliver(Route route, const ShortMessage& message);
    // Where a message went, in the debug log.
    void logRoute(Route route, const ShortMessage& message, MMRESULT result);
    // A note off to every reachable output that holds its note; nothing when none does.
    std::optional<MMRESULT> releaseHeld(const ShortMessage& noteOff);
    void releaseAll();

    std::shared_ptr<MidiOutput> synthesizer_;
    std::shared_ptr<SubscribableOutput> sequencer_;
    std::array<Played, 2> played_;  // by Route::Sequencer and Route::Synthesizer
    OutputChoice::Route chosen_;
};

}  // namespace winmm
