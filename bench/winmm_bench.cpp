// The MIDI service against FluidSynth itself: the cost of a short message, and of opening the
// mapper with each soundfont the system has.

#include "builtinsynthesizer.h"
#include "mmsystem.h"
#include "offlinesink.h"
#include "service.h"
#include "soundfonts.h"

#include <benchmark/benchmark.h>
#include <fluidsynth.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <unistd.h>

namespace {

constexpr DWORD noteOn = 0x00643C90;  // channel 0, key 60, velocity 100
constexpr DWORD noteOff = 0x00003C80;

// Each iteration times a batch of calls by hand: rendering, which the direct caller must do
// itself between batches and the service does on its audio thread, is not in the figure. A
// batch of note pairs fits FluidSynth's ring (three quarters of 64 slots per voice, 288 taken
// per pair); one of controllers, with no voice sounding, takes none of it.
constexpr int pairsPerBatch = winmm::SynthEngine::polyphony * 64 * 3 / 4 / 288;
constexpr int controllersPerBatch = 512;
// As many batches on each side: the service's calls take so little time that a benchmark run
// to a minimum time of calls would render for minutes between them.
constexpr int batches = 2000;

// FluidSynth set up as the engine sets it up: its polyphony, and no lock of FluidSynth's own
// (the engine makes its calls one at a time).
fluid_settings_t* engineSettings()
{
    fluid_settings_t* settings = new_fluid_settings();
    fluid_settings_setint(settings, "synth.polyphony", winmm::SynthEngine::polyphony);
    fluid_settings_setint(settings, "synth.threadsafe-api", 0);
    return settings;
}

winmm::OfflineSink* offlineSink = nullptr;

winmm::Environment offline(std::vector<std::filesystem::path> soundfonts)
{
    const auto openSink = [](winmm::SynthEngine& engine) {
        auto sink = std::make_unique<winmm::OfflineSink>(engine);
        offlineSink = sink.get();
        return sink;
    };
    return {[soundfonts = std::move(soundfonts), openSink] {
                return winmm::BuiltinSynthesizer::load(soundfonts, openSink);
            },
            [] { return winmm::declined<winmm::SequencerPort>("no sequencer in this bench"); }};
}

// Times a batch of this many calls (or pairs); the figure per call is in items per second.
template <typename Calls>
void timeBatch(benchmark::State& state, int count, Calls calls)
{
    const auto start = std::chrono::steady_clock::now();
    calls();
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    state.SetItemsProcessed(state.items_processed() + count);
}

// A direct caller of libfluidsynth and its renderer.
class DirectFluidSynth {
public:
    DirectFluidSynth() : settings_(engineSettings()), synth_(new_fluid_synth(settings_)) {}
    ~DirectFluidSynth()
    {
        delete_fluid_synth(synth_);
        delete_fluid_settings(settings_);
    }
    fluid_synth_t* synth() { return synth_; }
    void render()
    {
        std::fill_n(left_, winmm::OfflineSink::periodFrames, 0.0f);
        std::fill_n(right_, winmm::OfflineSink::periodFrames, 0.0f);
        float* dry[] = {left_, right_};
        float* effects[] = {left_, right_, left_, right_};
        fluid_synth_process(synth_, winmm::OfflineSink::periodFrames, 4, effects, 2, dry);
    }

private:
    fluid_settings_t* settings_;
    fluid_synth_t* synth_;
    float left_[winmm::OfflineSink::periodFrames];
    float right_[winmm::OfflineSink::periodFrames];
};

// The mapper on the system's soundfont, played through the offline sink; false when it does
// not open.
bool openOffline(benchmark::State& state, HMIDIOUT& h)
{
    winmm::useEnvironment(offline(winmm::systemSoundfonts()));
    if (midiOutOpen(&h, MIDI_MAPPER, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) {
        state.SkipWithError("the mapper did not open");
        return false;
    }
    return true;
}

// Note-on and note-off pairs straight into libfluidsynth.
void BM_DirectFluidSynthNotePair(benchmark::State& state)
{
    DirectFluidSynth direct;
    if (fluid_synth_sfload(direct.synth(), winmm::systemSoundfonts().front().c_str(), 1) == FLUID_FAILED)
        state.SkipWithError("no soundfont");
    for (auto _ : state) {
        timeBatch(state, pairsPerBatch, [&] {
            for (int i = 0; i < pairsPerBatch; ++i) {
                fluid_synth_noteon(direct.synth(), 0, 60, 100);
                fluid_synth_noteoff(direct.synth(), 0, 60);
            }
        });
        direct.render();
    }
}
BENCHMARK(BM_DirectFluidSynthNotePair)->UseManualTime()->Iterations(batches);

// The same pairs through midiOutShortMsg; the synthesizer takes them in between batches.
void BM_ShortMsgNotePair(benchmark::State& state)
{
    HMIDIOUT h{};
    if (!openOffline(state, h))
        return;
    for (auto _ : state) {
        timeBatch(state, pairsPerBatch, [h] {
            for (int i = 0; i < pairsPerBatch; ++i) {
                midiOutShortMsg(h, noteOn);
                midiOutShortMsg(h, noteOff);
            }
        });
        offlineSink->render(2 * winmm::OfflineSink::periodFrames);
        offlineSink->take();
    }
    midiOutClose(h);
}
BENCHMARK(BM_ShortMsgNotePair)->UseManualTime()->Iterations(batches);

// Controller changes with no voice sounding: the service's own overhead per call.
void BM_DirectFluidSynthController(benchmark::State& state)
{
    DirectFluidSynth direct;
    for (auto _ : state) {
        timeBatch(state, controllersPerBatch, [&] {
            for (int i = 0; i < controllersPerBatch; ++i)
                fluid_synth_cc(direct.synth(), 0, 7, 100);
        });
    }
}
BENCHMARK(BM_DirectFluidSynthController)->UseManualTime()->Iterations(batches);

void BM_ShortMsgController(benchmark::State& state)
{
    HMIDIOUT h{};
    if (!openOffline(state, h))
        return;
    for (auto _ : state) {
        timeBatch(state, controllersPerBatch, [h] {
            for (int i = 0; i < controllersPerBatch; ++i)
                midiOutShortMsg(h, 0x006407B0);
        });
        offlineSink->render(winmm::OfflineSink::periodFrames);
        offlineSink->take();
    }
    midiOutClose(h);
}
BENCHMARK(BM_ShortMsgController)->UseManualTime()->Iterations(batches);

// The first open starts loading the soundfont; the first message waits until it has loaded.
// Args: index in the system's list; 0 times the open alone, 1 the open and a first note-on.
void BM_FirstOpen(benchmark::State& state)
{
    const auto candidates = winmm::systemSoundfonts();
    const auto& soundfont = candidates[static_cast<std::size_t>(state.range(0))];
    const bool untilLoaded = state.range(1) != 0;
    state.SetLabel(soundfont.filename().string() + (untilLoaded ? ", open and first note" : ", open"));
    for (auto _ : state) {
        state.PauseTiming();
        winmm::useEnvironment(offline({soundfont}));
        state.ResumeTiming();
        HMIDIOUT h{};
        if (midiOutOpen(&h, MIDI_MAPPER, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) {
            state.SkipWithError("not installed");
            return;
        }
        if (untilLoaded)
            midiOutShortMsg(h, noteOn);
        state.PauseTiming();
        midiOutClose(h);
        state.ResumeTiming();
    }
}

// Reopening after a close (the program's Reset): the soundfont stays loaded.
void BM_Reopen(benchmark::State& state)
{
    winmm::useEnvironment(offline(winmm::systemSoundfonts()));
    for (auto _ : state) {
        HMIDIOUT h{};
        if (midiOutOpen(&h, MIDI_MAPPER, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) {
            state.SkipWithError("the mapper did not open");
            return;
        }
        midiOutClose(h);
    }
}
BENCHMARK(BM_Reopen)->Unit(benchmark::kMicrosecond);

// A message while no sound server runs yet (none answers in a runtime folder of its own, no
// sound card, no sequencer): each call looks for a server again and answers MIDIERR_NOTREADY.
void BM_ShortMsgWithNoSoundServer(benchmark::State& state)
{
    const auto runtime = std::filesystem::temp_directory_path() / ("miditest-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(runtime);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    setenv("PULSE_SERVER", ("unix:" + (runtime / "no-server").string()).c_str(), 1);
    setenv("JACK_DEFAULT_SERVER", ("miditest-bench-" + std::to_string(getpid())).c_str(), 1);
    winmm::Environment environment = winmm::Environment::system();
    environment.openSequencer = [] { return winmm::declined<winmm::SequencerPort>("no sequencer in this bench"); };
    winmm::useEnvironment(environment);
    HMIDIOUT h{};
    if (midiOutOpen(&h, MIDI_MAPPER, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) {
        state.SkipWithError("the mapper did not open");
        return;
    }
    for (auto _ : state) {
        if (midiOutShortMsg(h, 0x006407B0) != MIDIERR_NOTREADY) {
            state.SkipWithError("a sound output answered");
            break;
        }
    }
    midiOutClose(h);
    std::filesystem::remove_all(runtime);
}
BENCHMARK(BM_ShortMsgWithNoSoundServer)->Unit(benchmark::kMicrosecond);

// Registers BM_FirstOpen for each soundfont present, once per file.
const bool registered = [] {
    std::set<std::filesystem::path> seen;
    const auto candidates = winmm::systemSoundfonts();
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        std::error_code error;
        const auto file = std::filesystem::canonical(candidates[i], error);
        if (!error && seen.insert(file).second)
            benchmark::RegisterBenchmark("BM_FirstOpen", BM_FirstOpen)
                ->Args({static_cast<int>(i), 0})
                ->Args({static_cast<int>(i), 1})
                ->Unit(benchmark::kMillisecond)
                ->Iterations(10);
    }
    return true;
}();

}  // namespace
