#pragma once
// The built-in synthesizer: one FluidSynth engine with the first soundfont that loads, and the
// audio sink it plays into while handles use it. The sink opens with the first handle and
// closes with the last. While there is none (no sound server runs yet, or it went away), each
// call that needs audio looks for one, so that sound comes as soon as a server is there,
// without a reset.

#include "audiosink.h"
#include "synthengine.h"
#include "synthesizer.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace winmm {

class BuiltinSynthesizer final : public Synthesizer {
public:
    // The first sink that opens for the engine, or null when none does.
    using SinkOpener = std::function<std::unique_ptr<AudioSink>(SynthEngine&)>;

    // Starts loading the first candidate that loads; null when no candidate is a soundfont.
    static std::unique_ptr<BuiltinSynthesizer> load(std::vector<std::filesystem::path> soundfonts, SinkOpener openSink);
    ~BuiltinSynthesizer() override;

    std::shared_ptr<MidiOutput> open() override;
    std::uint64_t audioUnderruns() override;

    // What the handles' outputs ask: MIDIERR_NOTREADY while no sink plays, and the message is
    // not kept for later.
    MMRESULT play(const ShortMessage& message);
    MMRESULT releaseAll();
    void setVolume(float left, float right);

private:
    friend class SynthOutput;

    BuiltinSynthesizer(std::vector<std::filesystem::path> soundfonts, SinkOpener openSink,
                       std::unique_ptr<SynthEngine> engine);
    // A handle begins or ends using the synthesizer.
    void attachHandle();
    void detachHandle();
    // With the lock held: whether a sink plays, after opening one where the last has stopped
    // (the engine resumes into it with what sounded silenced).
    bool ensureSink();
    void closeSink();

    std::vector<std::filesystem::path> soundfonts_;
    SinkOpener openSink_;
    std::unique_ptr<SynthEngine> engine_;
    std::mutex mutex_;
    int handles_ = 0;
    std::unique_ptr<AudioSink> sink_;  // while handles use the synthesizer and a sink opens
};

}  // namespace winmm
