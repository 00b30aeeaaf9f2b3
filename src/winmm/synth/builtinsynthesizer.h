#pragma once
// The built-in synthesizer: one FluidSynth engine with the first soundfont that loads, and the
// audio sink it plays into while handles use it. The sink opens with the first handle, on a
// thread of its own so that opening a handle never waits for a sound server, and closes with
// the last. A call that needs audio waits until that opening has settled, which the sound
// servers' own time-outs bound. While there is no sink (no sound server runs yet, or it went
// away), each such call looks for one, so that sound comes as soon as a server is there,
// without a reset.

#include "audiosink.h"
#include "synthengine.h"
#include "synthesizer.h"

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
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
    // With the lock held: starts opening a sink on the connecting thread, unless one is
    // opening already; the sink is taken if a handle still uses the synthesizer once it opens.
    void connectInBackground();
    // On the connecting thread.
    void connect();
    // With the lock held: waits until no sink is opening on the connecting thread.
    void awaitConnection(std::unique_lock<std::mutex>& lock);
    // With the lock held, once no sink is opening in the background: whether a sink plays,
    // after opening one where the last has stopped (the engine resumes into it with what
    // sounded silenced).
    bool ensureSink();
    void closeSink();

    std::vector<std::filesystem::path> soundfonts_;
    SinkOpener openSink_;
    std::unique_ptr<SynthEngine> engine_;
    std::mutex mutex_;
    int handles_ = 0;
    std::unique_ptr<AudioSink> sink_;  // while handles use the synthesizer and a sink opens
    bool connecting_ = false;          // while the connecting thread opens a sink
    std::condition_variable connected_;
    std::thread connector_;  // the last connecting thread; joined before the next starts
};

}  // namespace winmm
