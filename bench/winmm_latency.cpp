// Call-to-sound latency of the MIDI service through the sound server that the environment
// names, and the underruns of a long run. A recorder of the server's output (parec from a null
// sink's monitor: raw 32-bit float mono samples; jack_rec from the monitor port of the system
// playback port: a WAV file of 32-bit integers) writes the samples at RATE to FILE as they
// arrive; the program follows the file and dates each note's first sample by the moment it
// arrived, less the audio recorded after it. The figure includes whatever the recorder adds, so
// it bounds the playback latency from above. Notes are timed for 30 s, one after another with a
// short silence between, so that a latency the stream grows on the way counts. The first form
// also times the first note after half a minute of silence, five times.
//   winmm_latency FILE RATE [SECONDS] [--beside SERVER]
//                                        (SECONDS of playing for the underrun count, default 60)
//   winmm_latency FILE RATE --floor SERVER
// The second form measures the same for the server's minimal client (floorclients.h) instead:
// the floor under any program's call-to-sound on that server. The first also gives the piano's
// attack, the time from its note's first sample to the onset level, rendered offline; with
// --beside, the server's minimal client plays silence beside the synthesizer through the
// underrun run, for a server whose log names the clients late in each cycle (JACK).

#include "floorclients.h"
#include "mmsystem.h"
#include "service.h"
#include "soundfonts.h"

#include <fluidsynth.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr float onsetLevel = 1e-3f;  // -60 dBFS
constexpr auto timedRun = 30s;

// Follows the recording as the recorder writes it, timing each sample by the moment it arrived.
// Only whole samples are taken: the recorder may be in the middle of writing one.
class RecordingFollower {
public:
    RecordingFollower(const std::filesystem::path& file, double sampleRate) : file_(file), sampleRate_(sampleRate) {}

    // Reads what has arrived; the time of the first sample above the onset level, if any.
    std::optional<Clock::time_point> poll()
    {
        if (!in_.is_open())
            in_.open(file_, std::ios::binary);
        std::error_code error;
        const std::uintmax_t size = std::filesystem::file_size(file_, error);
        const Clock::time_point arrival = Clock::now();
        if (error || (!layout_ && !readLayout(size)) || size <= read_)
            return std::nullopt;
        std::vector<std::int32_t> chunk((size - read_) / sizeof(std::int32_t));
        in_.seekg(static_cast<std::streamoff>(read_));
        in_.read(reinterpret_cast<char*>(chunk.data()),
                 static_cast<std::streamsize>(chunk.size() * sizeof(std::int32_t)));
        chunk.resize(static_cast<std::size_t>(in_.gcount()) / sizeof(std::int32_t));
        in_.clear();
        read_ += chunk.size() * sizeof(std::int32_t);
        const auto loud =
            std::find_if(chunk.begin(), chunk.end(), [this](std::int32_t s) { return level(s) > onsetLevel; });
        if (loud == chunk.end())
            return std::nullopt;
        const auto after = std::chrono::duration<double>((chunk.end() - loud) / layout_->channels / sampleRate_);
        return arrival - std::chrono::duration_cast<Clock::duration>(after);
    }

    // Waits until the recording has been silent for this long.
    void awaitSilence(std::chrono::milliseconds quiet)
    {
        Clock::time_point lastSound = Clock::now();
        while (Clock::now() - lastSound < quiet) {
            if (poll())
                lastSound = Clock::now();
            std::this_thread::sleep_for(1ms);
        }
    }

private:
    // How the samples lie in the file: raw floats from the first byte on, or a WAV file's
    // integers from its data chunk on, interleaved when it has several channels.
    struct Layout {
        bool integers = false;
        int channels = 1;
    };

    float level(std::int32_t sample) const
    {
        if (layout_->integers)
            return std::fabs(static_cast<float>(sample) / 2147483648.0f);
        float value;
        std::memcpy(&value, &sample, sizeof value);
        return std::fabs(value);
    }

    template <typename T>
    T readAt(std::uintmax_t offset)
    {
        T value{};
        in_.seekg(static_cast<std::streamoff>(offset));
        in_.read(reinterpret_cast<char*>(&value), sizeof value);
        return value;
    }

    // Learns the layout once the file's first bytes (a WAV file's header) have arrived. The data
    // runs to the end of the file, whatever its chunk says: a recorder stopped by a signal may
    // never write its length.
    bool readLayout(std::uintmax_t size)
    {
        if (size < 12)
            return false;
        if (readAt<std::array<char, 4>>(0) != std::array{'R', 'I', 'F', 'F'}) {
            layout_ = Layout{};
            return true;
        }
        Layout wav{.integers = true};
        for (std::uintmax_t at = 12; at + 8 <= size;) {
            const auto id = readAt<std::array<char, 4>>(at);
            const auto length = readAt<std::uint32_t>(at + 4);
            if (id == std::array{'f', 'm', 't', ' '}) {
                if (at + 24 > size)
                    break;
                wav.channels = readAt<std::uint16_t>(at + 10);
                if (readAt<std::uint16_t>(at + 8) != 1 || readAt<std::uint16_t>(at + 22) != 32 || wav.channels < 1) {
                    std::fprintf(stderr, "%s: not a WAV file of 32-bit integers\n", file_.c_str());
                    std::exit(1);
                }
            } else if (id == std::array{'d', 'a', 't', 'a'}) {
                layout_ = wav;
                read_ = at + 8;
                return true;
            }
            at += 8 + length + (length & 1);
        }
        in_.clear();
        return false;
    }

    std::filesystem::path file_;
    double sampleRate_;
    std::ifstream in_;
    std::optional<Layout> layout_;
    std::uintmax_t read_ = 0;
};

double milliseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Notes, chords and controllers for this long, as a user testing a device would send them.
void playFor(HMIDIOUT h, std::chrono::seconds length)
{
    const auto end = Clock::now() + length;
    for (DWORD step = 0; Clock::now() < end; ++step) {
        const DWORD root = 48 + step % 24;
        for (DWORD key : {root, root + 4, root + 7})
            midiOutShortMsg(h, 0x00600090 | key << 8);
        midiOutShortMsg(h, 0x000001B0 | (step % 128) << 16);  // modulation wheel
        std::this_thread::sleep_for(100ms);
        for (DWORD key : {root, root + 4, root + 7})
            midiOutShortMsg(h, 0x00000080 | key << 8);
    }
}

// Times each note of a run this long from the call that starts a sound to its first sample in
// the recording, each after this long a silence; a run of one note when length is zero.
template <typename Start, typename Stop>
std::vector<double> timeSounds(RecordingFollower& follower, Start start, Stop stop,
                               Clock::duration length = timedRun, std::chrono::milliseconds silence = 300ms)
{
    std::vector<double> latencies;
    const auto end = Clock::now() + length;
    do {
        follower.awaitSilence(silence);
        const auto call = Clock::now();
        start();
        std::optional<Clock::time_point> heard;
        while (!heard && Clock::now() - call < 1s) {
            heard = follower.poll();
            std::this_thread::sleep_for(200us);
        }
        stop();
        if (heard)
            latencies.push_back(milliseconds(*heard - call));
    } while (Clock::now() < end);
    std::sort(latencies.begin(), latencies.end());
    return latencies;
}

bool report(const std::vector<double>& latencies, const char* what = "call to recorded audio")
{
    if (latencies.empty()) {
        std::fprintf(stderr, "no sound was heard\n");
        return false;
    }
    std::printf("%s, %zu notes: min %.1f ms, median %.1f ms, max %.1f ms\n", what, latencies.size(), latencies.front(),
                latencies[latencies.size() / 2], latencies.back());
    return true;
}

// The time from the piano note's first sample to the onset level, rendered by FluidSynth alone
// with the system's soundfont; negative when it cannot be rendered.
double pianoAttackMs()
{
    const auto soundfonts = winmm::systemSoundfonts();
    const auto soundfont = std::find_if(soundfonts.begin(), soundfonts.end(), [](const auto& path) {
        std::error_code error;
        return std::filesystem::is_regular_file(path, error);
    });
    if (soundfont == soundfonts.end())
        return -1;
    fluid_settings_t* settings = new_fluid_settings();
    fluid_settings_setnum(settings, "synth.sample-rate", 44100);
    fluid_synth_t* synth = new_fluid_synth(settings);
    double attack = -1;
    if (fluid_synth_sfload(synth, soundfont->c_str(), 1) != FLUID_FAILED &&
        fluid_synth_noteon(synth, 1, 0x31, 0x7F) == FLUID_OK) {
        std::vector<float> left(44100), right(44100);
        float* dry[] = {left.data(), right.data()};
        float* effects[] = {left.data(), right.data(), left.data(), right.data()};
        fluid_synth_process(synth, static_cast<int>(left.size()), 4, effects, 2, dry);
        const auto onset =
            std::find_if(left.begin(), left.end(), [](float sample) { return std::fabs(sample) > onsetLevel; });
        if (onset != left.end())
            attack = static_cast<double>(onset - left.begin()) * 1000.0 / 44100.0;
    }
    delete_fluid_synth(synth);
    delete_fluid_settings(settings);
    return attack;
}

int measureFloor(const std::filesystem::path& recording, double rate, std::string_view server)
{
    std::string why;
    const auto floor = openFloorClient(server, why);
    if (floor == nullptr) {
        std::fprintf(stderr, "the minimal client of %s did not start: %s\n", std::string(server).c_str(), why.c_str());
        return 1;
    }
    RecordingFollower follower(recording, rate);
    return report(timeSounds(
               follower, [&] { floor->sound(true); }, [&] { floor->sound(false); }))
               ? 0
               : 1;
}

}  // namespace

int main(int argc, char* argv[])
{
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    const bool floorForm = args.size() == 4 && args[2] == "--floor";
    const bool besideForm = args.size() >= 4 && args[args.size() - 2] == "--beside";
    if (args.size() < 2 || (args.size() > 3 && !floorForm && !besideForm) || args.size() > 5) {
        std::fprintf(stderr, "usage: winmm_latency FILE RATE [SECONDS] [--beside SERVER]\n"
                             "       winmm_latency FILE RATE --floor SERVER\n");
        return 2;
    }
    const std::filesystem::path recording = argv[1];
    const double rate = std::atof(argv[2]);
    if (floorForm)
        return measureFloor(recording, rate, args[3]);
    const std::chrono::seconds soak{args.size() == 3 || args.size() == 5 ? std::atoi(argv[3]) : 60};
    std::printf("piano attack (first sample to onset level): %.1f ms\n", pianoAttackMs());

    HMIDIOUT h{};
    const auto start = Clock::now();
    if (midiOutOpen(&h, MIDI_MAPPER, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) {
        std::fprintf(stderr, "midiOutOpen failed: no sound server?\n");
        return 1;
    }
    std::printf("first midiOutOpen (starts loading the soundfont): %.1f ms\n", milliseconds(Clock::now() - start));
    midiOutShortMsg(h, 0x00003181);
    std::printf("first message taken (soundfont loaded): %.1f ms after the open began\n",
                milliseconds(Clock::now() - start));
    midiOutSetVolume(h, 0xFFFFFFFF);

    // Every program's first note: with the whole soundfont in memory no call waits for samples.
    double slowest = 0;
    for (DWORD program = 0; program < 128; ++program) {
        const auto call = Clock::now();
        midiOutShortMsg(h, 0x000000C2 | program << 8);
        midiOutShortMsg(h, 0x00503C92);
        slowest = std::max(slowest, milliseconds(Clock::now() - call));
        std::this_thread::sleep_for(10ms);
        midiOutShortMsg(h, 0x00003C82);
    }
    std::printf("slowest program change and first note of 128 programs: %.2f ms\n", slowest);
    midiOutReset(h);

    RecordingFollower follower(recording, rate);
    const auto latencies = timeSounds(
        follower, [h] { midiOutShortMsg(h, 0x007F3191); }, [h] { midiOutShortMsg(h, 0x00003181); });
    if (!report(latencies))
        return 1;
    // The first note after half a minute of silence, a few times over (one note is one draw
    // of a wide spread): PulseAudio's stream has paused by then.
    constexpr std::chrono::milliseconds pausingSilence{32000};
    constexpr int pausesTimed = 5;
    std::vector<double> afterPauses;
    for (int pause = 0; pause < pausesTimed; ++pause) {
        const auto one = timeSounds(
            follower, [h] { midiOutShortMsg(h, 0x007F3191); }, [h] { midiOutShortMsg(h, 0x00003181); },
            Clock::duration::zero(), pausingSilence);
        afterPauses.insert(afterPauses.end(), one.begin(), one.end());
    }
    std::sort(afterPauses.begin(), afterPauses.end());
    if (!report(afterPauses, "call to recorded audio after a pause"))
        return 1;

    std::unique_ptr<FloorClient> beside;
    if (besideForm) {
        std::string why;
        beside = openFloorClient(args.back(), why);
        if (beside == nullptr) {
            std::fprintf(stderr, "the minimal client did not start beside: %s\n", why.c_str());
            return 1;
        }
    }
    // Said at once, as the underrun count is, for a bench that follows the server's log through
    // the underrun run.
    std::printf("playing for %lld s\n", static_cast<long long>(soak.count()));
    std::fflush(stdout);
    const std::uint64_t underrunsBefore = winmm::audioUnderruns();
    playFor(h, soak);
    std::printf("underruns in %lld s of playing: %llu\n", static_cast<long long>(soak.count()),
                static_cast<unsigned long long>(winmm::audioUnderruns() - underrunsBefore));
    std::fflush(stdout);
    midiOutClose(h);
    return 0;
}
