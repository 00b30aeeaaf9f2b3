// The MIDI service against FluidSynth itself: the cost of a short message, and of opening the
// mapper with each soundfont the system has.

#include "builtinsynthesizer.h"
#include "mmsystem.h"
#include "offlinesink.h"
#include "service.h"
#include "soundfonts.h"

#include <benchmark/benchmark.h>
#include <fluidsynth.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <unistd.h>

namespace {

constexpr DWORD noteOn = 0x00643C90;  // channel 0, key 60, velocity 100
constexpr DWORD noteOff = 0x00003C80;

// Renders a period after this many note pairs, as the service does on its own when it paces
// its events against the renderer (three quarters of a ring of 64 slots per voice, 288
// reserved per pair).
constexpr int pairsPerPeriod = winmm::SynthEngine::polyphony * 64 * 3 / 4 / 288;

// FluidSynth set up as the engine sets it up: its polyphony, and no lock of FluidSynth's own
// (the engine calls it under its own lock).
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
            [] { return nullptr; }};
}

// A note-on and its note-off straight into libfluidsynth, rendering as often as the service.
void BM_DirectFluidSynthNotePair(benchmark::State& state)
{
    fluid_settings_t* settings = engineSettings();
    fluid_synth_t* synth = new_fluid_synth(settings);
    if (fluid_synth_sfload(synth, winmm::systemSoundfonts().front().c_str(), 1) == FLUID_FAILED) {
        state.SkipWithError("no soundfont");
    }
    float left[winmm::OfflineSink::periodFrames], right[winmm::OfflineSink::periodFrames];
    float* dry[] = {left, right};
    float* effects[] = {left, right, left, right};
    int pairs = 0;
    for (auto _ : state) {
        fluid_synth_noteon(synth, 0, 60, 100);
        fluid_synth_noteoff(synth, 0, 60);
        if (++pairs % pairsPerPeriod == 0) {
            std::fill_n(left, winmm::OfflineSink::periodFrames, 0.0f);
            std::fill_n(right, winmm::OfflineSink::periodFrames, 0.0f);
            fluid_synth_process(synth, winmm::OfflineSink::periodFrames, 4, effects, 2, dry);
        }
    }
    delete_fluid_synth(synth);
    delete_fluid_settings(settings);
}
BENCHMARK(BM_DirectFluidSynthNotePair);

// The same pair through midiOutShortMsg, rendered by the service's offline sink.
void BM_ShortMsgNotePair(benchmark::State& state)
{
    winmm::useEnvironment(offline(winmm::systemSoundfonts()));
    HMIDIOUT h{};
    if (midiOutOpen(&h, MIDI_MAPPER, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) {
        state.SkipWithError("the mapper did not open");
        return;
    }
    int pairs = 0;
    for (auto _ : state) {
        midiOutShortMsg(h, noteOn);
        midiOutShortMsg(h, noteOff);
        if (++pairs % 4096 == 0)
            offlineSink->take();  // what a device would have played
    }
    midiOutClose(h);
}
BENCHMARK(BM_ShortMsgNotePair);

// A controller change with no voice sounding: the service's own overhead per call.
void BM_DirectFluidSynthController(benchmark::State& state)
{
    fluid_settings_t* settings = engineSettings();
    fluid_synth_t* synth = new_fluid_synth(settings);
    for (auto _ : state)
        fluid_synth_cc(synth, 0, 7, 100);
    delete_fluid_synth(synth);
    delete_fluid_settings(settings);
}
BENCHMARK(BM_DirectFluidSynthController);

void BM_ShortMsgController(benchmark::State& state)
{
    winmm::useEnvironment(offline(winmm::systemSoundfonts()));
    HMIDIOUT h{};
    if (midiOutOpen(&h, MIDI_MAPPER, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) {
        state.SkipWithError("the mapper did not open");
        return;
    }
    int calls = 0;
    for (auto _ : state) {
        midiOutShortMsg(h, 0x006407B0);
        if (++calls % 65536 == 0)
            offlineSink->take();
    }
    midiOutClose(h);
}
BENCHMARK(BM_ShortMsgController);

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
    environment.openSequencer = [] { return nullptr; };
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
