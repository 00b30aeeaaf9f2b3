// The service's debug log (this test runs with MIDITEST_DEBUG=1): which audio outputs
// it tried, in their order or only the one chosen, why each declined and which one plays; and,
// where nothing opens, why the open answers MIDIERR_NODEVICE.

#include "audiostreams.h"
#include "builtinsynthesizer.h"
#include "midiports.h"
#include "offlinesink.h"
#include "runtimelibrary.h"
#include "service.h"
#include "soundfonts.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using winmm::AudioStreamKind;
using winmm::Opening;
using winmm::PlaybackStream;
using winmm::SynthEngine;

// Checks the debug log by capturing stderr around calls into the service and comparing the lines
// written. The first part offers openFirstStream a table of fake outputs, whose openers note their
// names in the global tried, so that both the order of attempts and the exact log can be compared.
// The later tests use the real engine, environment, library loader and output choice, and pick the
// lines of interest by their prefix with linesStarting. The NothingThere tests point the process's
// environment variables at servers that do not exist before they open a handle.
class FakeStream final : public PlaybackStream {
public:
    // The buffer lasts 256 / 48000 s = 5.33 ms, which the expected logs show as 5.3 ms.
    FakeStream(SynthEngine& engine, std::string_view name) : PlaybackStream(engine, name, 48000, 256) {}
};

struct Fake {
    const char* name;
    const char* declines;  // null: it plays
};
// One refusal followed by two that play: a search in order has to go past the first and stop
// before the third.
constexpr Fake fakes[] = {{"first", "nothing listens"}, {"second", nullptr}, {"third", nullptr}};
// Filled by openFake and cleared at the start of each Choice case, since it outlives them.
std::vector<std::string> tried;

// An opener receives only the engine, so the row it stands for is a template argument: each index
// makes a separate function.
template <int index>
Opening<PlaybackStream> openFake(SynthEngine& engine)
{
    const Fake& fake = fakes[index];
    // Noted before the refusal is looked at, so an output that declines counts as tried.
    tried.push_back(fake.name);
    if (fake.declines != nullptr)
        return winmm::declined<PlaybackStream>(fake.declines);
    return {std::make_unique<FakeStream>(engine, fake.name), {}};
}

const AudioStreamKind kinds[] = {{"first", openFake<0>}, {"second", openFake<1>}, {"third", openFake<2>}};
// Holds pointers into kinds, which therefore has to live as long as the table.
const std::array<const AudioStreamKind*, 3> table{&kinds[0], &kinds[1], &kinds[2]};

struct ChoiceCase {
    const char* choice;
    std::vector<std::string> tried;
    const char* plays;  // null: none
    std::string debugLog;
};

// The suite loads one engine before its first case and releases it after the last, so the cases
// share it and differ only in the choice they pass.
class Choice : public ::testing::TestWithParam<ChoiceCase> {
protected:
    static void SetUpTestSuite() { engine = SynthEngine::load(winmm::systemSoundfonts(), SynthEngine::startupGrace); }
    static void TearDownTestSuite() { engine.reset(); }
    static inline std::unique_ptr<SynthEngine> engine;
};

TEST_P(Choice, TriesTheChosenOutputsInOrderAndSaysWhatHappened)
{
    ASSERT_NE(engine, nullptr) << "no soundfont on this system";
    const ChoiceCase& c = GetParam();
    tried.clear();
    ::testing::internal::CaptureStderr();
    const auto sink = winmm::openFirstStream(*engine, table, c.choice);
    // The capture ends while the sink is still alive, so whatever its destruction might write
    // stays out of the comparison.
    const std::string debugLog = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(tried, c.tried);
    if (c.plays == nullptr)
        EXPECT_EQ(sink, nullptr);
    else
        EXPECT_EQ(dynamic_cast<const PlaybackStream&>(*sink).name(), c.plays);
    EXPECT_EQ(debugLog, c.debugLog);
}

// An empty choice walks the table until an output plays; a name limits the search to that output,
// with no falling back when it declines. A name outside the table opens nothing, and the log lists
// the valid ones.
INSTANTIATE_TEST_SUITE_P(
    Cases, Choice,
    ::testing::Values(
        ChoiceCase{"",
                   {"first", "second"},
                   "second",
                   "miditest: audio: first declined: nothing listens\n"
                   "miditest: audio: second plays at 48000 Hz with 256 frames of buffer (5.3 ms)\n"},
        ChoiceCase{"third",
                   {"third"},
                   "third",
                   "miditest: audio: third plays at 48000 Hz with 256 frames of buffer (5.3 ms)\n"},
        ChoiceCase{"first",
                   {"first"},
                   nullptr,
                   "miditest: audio: first declined: nothing listens\n"
                   "miditest: audio: no output plays (MIDITEST_AUDIO=first)\n"},
        ChoiceCase{"fourth",
                   {},
                   nullptr,
                   "miditest: MIDITEST_AUDIO=fourth names no audio output; the outputs are first, second, third\n"}));

// The lines of the debug log that begin so, in their order.
std::vector<std::string> linesStarting(const std::string& debugLog, const std::string& start)
{
    std::vector<std::string> lines;
    std::size_t from = 0;
    // Only text ended by a newline counts as a line; an unfinished rest at the end is left out.
    for (std::size_t end; (end = debugLog.find('\n', from)) != std::string::npos; from = end + 1) {
        // The prefix must contain no newline: then a line shorter than it cannot match, and the
        // length taken below cannot go under zero. The prefix is cut off, so "miditest: audio:
        // first declined" yields "first declined".
        if (debugLog.compare(from, start.size(), start) == 0)
            lines.push_back(debugLog.substr(from + start.size(), end - from - start.size()));
    }
    return lines;
}

// The soundfont loads once its grace is over, or at once when a message needs it; an engine
// ended before either loads nothing.
TEST(SoundfontLoading, WaitsForItsGraceOrTheFirstMessage)
{
    ASSERT_FALSE(winmm::systemSoundfonts().empty()) << "no soundfont on this system";
    // An hour stands for never: no test lasts that long, so a load seen under it was caused by
    // something other than the grace running out.
    constexpr std::chrono::hours never{1};
    const auto loadsLogged = [](const std::string& debugLog) {
        return linesStarting(debugLog, "miditest: soundfont: ").size();
    };

    ::testing::internal::CaptureStderr();
    // reset() ends the engine straight away, well inside its grace.
    SynthEngine::load(winmm::systemSoundfonts(), never).reset();
    std::string debugLog = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(loadsLogged(debugLog), 0u) << "ended before anything needed it\n" << debugLog;

    ::testing::internal::CaptureStderr();
    // The engine ends just as quickly here, but its grace is already over, so the load must still
    // happen and be logged.
    SynthEngine::load(winmm::systemSoundfonts(), std::chrono::milliseconds::zero()).reset();
    debugLog = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(loadsLogged(debugLog), 1u) << "ended after its grace\n" << debugLog;

    ::testing::internal::CaptureStderr();
    {
        const auto engine = SynthEngine::load(winmm::systemSoundfonts(), never);
        winmm::OfflineSink sink(*engine);
        engine->attach(&sink, SynthEngine::Start::Fresh);
        // All notes off makes no sound, yet as a message it is enough to bring on the load.
        EXPECT_EQ(engine->play(winmm::ShortMessage::controller(0, winmm::control::allNotesOff, 0)), MMSYSERR_NOERROR);
        // The sink is declared after the engine and so is destroyed first; detaching it keeps the
        // engine from holding a pointer to it.
        engine->attach(nullptr, SynthEngine::Start::Fresh);
    }
    debugLog = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(loadsLogged(debugLog), 1u) << "a message in its grace\n" << debugLog;
}

// No sequencer, a runtime folder without PipeWire, no PulseAudio, no JACK and no sound card:
// the debug log gives a reason for each.
class NothingThere : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::filesystem::exists("/dev/snd"))
            GTEST_SKIP() << "this machine has sound devices";
        // The process id keeps test runs at the same time out of each other's folder.
        runtime_ = std::filesystem::temp_directory_path() / ("miditest-debuglog-" + std::to_string(getpid()));
        std::filesystem::create_directories(runtime_);
        setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
        setenv("PULSE_SERVER", "unix:/nonexistent/miditest-no-server", 1);
        setenv("JACK_DEFAULT_SERVER", ("miditest-debuglog-" + std::to_string(getpid())).c_str(), 1);
        // Comes after the variables are set, so that the system environment is made with them in
        // place.
        winmm::useEnvironment(winmm::Environment::system());
    }
    void TearDown() override
    {
        // A choice left set would narrow the search in the next test of this process.
        unsetenv("MIDITEST_AUDIO");
        std::filesystem::remove_all(runtime_);
    }

    // The debug log of an open and of one message, which finds no audio output either.
    std::string openDebugLog()
    {
        HMIDIOUT h{};
        ::testing::internal::CaptureStderr();
        // The open succeeds even with no output, and only the message reports the lack. These are
        // EXPECTs because an ASSERT can only be used in a function returning void.
        EXPECT_EQ(midiOutOpen(&h, MIDI_MAPPER, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
        EXPECT_EQ(midiOutShortMsg(h, 0x00803191), MIDIERR_NOTREADY);
        EXPECT_EQ(midiOutClose(h), MMSYSERR_NOERROR);
        return ::testing::internal::GetCapturedStderr();
    }

private:
    std::filesystem::path runtime_;
};

// The first word of each line: an output's name, or "no" from the line "no output plays" that
// closes a failed search.
std::vector<std::string> names(const std::vector<std::string>& declines)
{
    std::vector<std::string> result;
    for (const std::string& line : declines)
        result.push_back(line.substr(0, line.find(' ')));
    return result;
}

TEST_F(NothingThere, TheDebugLogSaysWhyEveryOutputDeclined)
{
    const std::string debugLog = openDebugLog();
    const auto declines = linesStarting(debugLog, "miditest: audio: ");
    const std::vector<std::string> search{"pipewire", "pulseaudio", "alsa", "jack", "no"};
    std::vector<std::string> twice = search;
    // Copied from search and not from twice itself, because a vector may not insert a range of its
    // own elements.
    twice.insert(twice.end(), search.begin(), search.end());
    // Fatal on a mismatch, since the lines below index into declines: 0 is pipewire, 1 pulseaudio
    // and 3 jack.
    ASSERT_EQ(names(declines), twice) << "looked for at the open and again for the message\n" << debugLog;
    EXPECT_NE(declines[0].find("no PipeWire socket"), std::string::npos) << debugLog;
    EXPECT_NE(declines[1].find("at unix:/nonexistent/miditest-no-server (PULSE_SERVER)"), std::string::npos)
        << debugLog;
    EXPECT_NE(declines[1].find("Connection refused"), std::string::npos) << debugLog;
    EXPECT_NE(declines[3].find("no JACK server runs"), std::string::npos) << debugLog;
    const auto sequencer = linesStarting(debugLog, "miditest: sequencer: none: ");
    // The reason for having no sequencer appears once, although the audio outputs are searched
    // twice.
    ASSERT_EQ(sequencer.size(), 1u) << debugLog;
    EXPECT_NE(sequencer[0].find("modprobe snd-seq"), std::string::npos) << debugLog;
    // The message 0x00803191 is logged lowest byte first, as 91 31 80, and 67 is the value of
    // MIDIERR_NOTREADY.
    EXPECT_EQ(linesStarting(debugLog, "miditest: message 91 31 80: to the synthesizer, answered 67").size(), 1u)
        << debugLog;
}

TEST_F(NothingThere, AChosenOutputIsTheOnlyOneTried)
{
    // Set after SetUp has made the environment and still obeyed. The open and the message each log
    // one refusal and one closing "no" line.
    setenv("MIDITEST_AUDIO", "JACK", 1);  // in any case
    const std::string debugLog = openDebugLog();
    EXPECT_EQ(names(linesStarting(debugLog, "miditest: audio: ")),
              (std::vector<std::string>{"jack", "no", "jack", "no"}))
        << debugLog;
}

// A library loaded at run time that is not there, or lacks a function, is named in the
// debug log with the loader's reason; one that is there binds its functions.
TEST(RuntimeLibrary, SaysWhyALibraryOrAFunctionIsMissing)
{
    ::testing::internal::CaptureStderr();
    const auto missing = winmm::RuntimeLibrary::open("libmiditest-none.so.0");
    const auto c = winmm::RuntimeLibrary::open("libc.so.6");
    int (*abs)(int) = nullptr;
    // Tests c first, so bind is not called when the library itself did not load.
    const bool absBound = c && c->bind("abs", abs);
    int (*none)() = nullptr;
    const bool noneBound = c && c->bind("miditest_no_such_function", none);
    const std::string debugLog = ::testing::internal::GetCapturedStderr();

    EXPECT_FALSE(missing.has_value());
    // Stops the test here if the binding failed, as the next line calls through the pointer.
    ASSERT_TRUE(absBound) << debugLog;
    EXPECT_EQ(abs(-3), 3);
    EXPECT_FALSE(noneBound);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(linesStarting(debugLog, "miditest: library: libmiditest-none.so.0 does not load: ").size(), 1u)
        << debugLog;
    EXPECT_EQ(linesStarting(debugLog, "miditest: library: libc.so.6 has no function miditest_no_such_function").size(),
              1u)
        << debugLog;
}

TEST(OutputChoice, EachChoiceIsLoggedWithTheDestinationsAsWritten)
{
    const auto logged = [](winmm::OutputChoice choice) {
        ::testing::internal::CaptureStderr();
        winmm::chooseOutput(std::move(choice));
        return ::testing::internal::GetCapturedStderr();
    };
    using Route = winmm::OutputChoice::Route;
    EXPECT_EQ(logged({Route::Synthesizer, {}}), "miditest: output: the built-in synthesizer alone chosen\n");
    // The list is split at the comma only, so 20:1 stays one name with its colon.
    EXPECT_EQ(logged({Route::Mapper, winmm::parsePortNames("usb,20:1").names}),
              "miditest: output: the mapper, following 'usb', '20:1' chosen\n");
    // A default choice is the mapper without destinations, and the log then leaves out the
    // "following" part.
    EXPECT_EQ(logged({}), "miditest: output: the mapper chosen\n");
}

}  // namespace
