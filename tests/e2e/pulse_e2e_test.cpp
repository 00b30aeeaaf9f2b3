// End to end with real audio: the service plays through FluidSynth's PulseAudio driver into a
// null sink of a daemon of the test's own, and parec records the sink's monitor.

#include "audioanalysis.h"
#include "pulseserver.h"
#include "referencetone.h"
#include "service.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr double sampleRate = 44100;

std::vector<float> readFloats(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::vector<float> samples;
    for (float sample; in.read(reinterpret_cast<char*>(&sample), sizeof sample);)
        samples.push_back(sample);
    return samples;
}

// The loudest stretch of the recording, in steps of 50 ms.
std::span<const float> loudest(std::span<const float> samples, std::size_t length)
{
    std::size_t best = 0;
    double bestLevel = -300;
    for (std::size_t start = 0; start + length <= samples.size(); start += 2205) {
        const double level = audio::rmsDbfs(samples.subspan(start, length));
        if (level > bestLevel) {
            bestLevel = level;
            best = start;
        }
    }
    return samples.subspan(best, std::min(length, samples.size()));
}

// The pitch of most of the stretch: a busy machine may let the audio server run dry for a
// moment, and the window with that gap gives no clean period.
double medianPitch(std::span<const float> tone)
{
    const auto piece = static_cast<std::size_t>(0.1 * sampleRate);
    std::vector<double> pitches;
    for (std::size_t start = 0; start + piece <= tone.size(); start += piece)
        pitches.push_back(audio::fundamentalHz(tone.subspan(start, piece), sampleRate));
    std::sort(pitches.begin(), pitches.end());
    return pitches.empty() ? 0 : pitches[pitches.size() / 2];
}

// parec recording the null sink's monitor into file, as raw mono floats at 44.1 kHz.
std::vector<std::string> monitorRecorder(const PulseServer& server, const std::filesystem::path& file)
{
    return {"parec",
            "--server=" + server.address(),
            "--device=" + std::string(PulseServer::sinkName) + ".monitor",
            "--latency-msec=10",
            "--format=float32le",
            "--rate=44100",
            "--channels=1",
            "--raw",
            file.string()};
}

TEST(PulseEndToEnd, NoteOn01SoundsAtKey49ThroughTheAudioServerAndStops)
{
    PulseServer server;
    ASSERT_TRUE(server.ready()) << "the test's PulseAudio daemon did not start";
    winmm::useEnvironment(winmm::Environment::system());

    const auto recording = server.folder() / "monitor.raw";
    std::vector<float> samples;
    {
        ChildProcess parec(monitorRecorder(server, recording), server.folder() / "parec.log");
        std::this_thread::sleep_for(400ms);

        HMIDIOUT h{};
        ASSERT_EQ(midiOutOpen(&h, MIDI_MAPPER, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
        EXPECT_EQ(midiOutSetVolume(h, 0xFFFFFFFF), MMSYSERR_NOERROR);
        EXPECT_EQ(midiOutShortMsg(h, 0x00803191), MMSYSERR_NOERROR);
        std::this_thread::sleep_for(1000ms);
        EXPECT_EQ(midiOutShortMsg(h, 0x00003181), MMSYSERR_NOERROR);
        std::this_thread::sleep_for(2500ms);
        EXPECT_EQ(midiOutClose(h), MMSYSERR_NOERROR);
        std::this_thread::sleep_for(200ms);
        parec.stop();
        samples = readFloats(recording);
    }
    ASSERT_GT(samples.size(), static_cast<std::size_t>(3 * sampleRate)) << "parec recorded too little";

    const auto tone = loudest(samples, static_cast<std::size_t>(0.8 * sampleRate));
    EXPECT_GT(audio::rmsDbfs(tone), -60);
    const double key49Hz = audio::referencePitchHz(0, 49);
    EXPECT_NEAR(medianPitch(tone), key49Hz, key49Hz * 0.01);
    const auto end = std::span<const float>(samples).last(static_cast<std::size_t>(0.3 * sampleRate));
    EXPECT_LT(audio::rmsDbfs(end), -80) << "the note did not stop";
}

// Whether the server holds the synthesizer's stream paused (corked), as pactl reports it.
bool streamCorked(const PulseServer& server)
{
    const std::string inputs =
        runProgram({"env", "LC_ALL=C", "pactl", "--server=" + server.address(), "list", "sink-inputs"});
    return inputs.find("Corked: yes") != std::string::npos;
}

// Once the note and its echo have faded, the stream pauses; the next note wakes it and sounds.
TEST(PulseEndToEnd, SilencePausesTheStreamAndTheNextNoteSounds)
{
    PulseServer server;
    ASSERT_TRUE(server.ready()) << "the test's PulseAudio daemon did not start";
    winmm::useEnvironment(winmm::Environment::system());

    HMIDIOUT h{};
    ASSERT_EQ(midiOutOpen(&h, MIDI_MAPPER, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    EXPECT_EQ(midiOutShortMsg(h, 0x00803191), MMSYSERR_NOERROR);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(midiOutShortMsg(h, 0x00003181), MMSYSERR_NOERROR);
    EXPECT_FALSE(streamCorked(server)) << "paused while the note sounded";
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!streamCorked(server) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(250ms);
    ASSERT_TRUE(streamCorked(server)) << "the silent stream kept running";

    const auto recording = server.folder() / "monitor.raw";
    std::vector<float> samples;
    {
        ChildProcess parec(monitorRecorder(server, recording), server.folder() / "parec.log");
        std::this_thread::sleep_for(400ms);
        EXPECT_EQ(midiOutShortMsg(h, 0x00803191), MMSYSERR_NOERROR);
        std::this_thread::sleep_for(800ms);
        EXPECT_FALSE(streamCorked(server)) << "the note did not wake the stream";
        parec.stop();
        samples = readFloats(recording);
    }
    EXPECT_EQ(midiOutClose(h), MMSYSERR_NOERROR);
    ASSERT_GT(samples.size(), static_cast<std::size_t>(sampleRate)) << "parec recorded too little";
    const auto tone = loudest(samples, static_cast<std::size_t>(0.4 * sampleRate));
    EXPECT_GT(audio::rmsDbfs(tone), -60);
    const double key49Hz = audio::referencePitchHz(0, 49);
    EXPECT_NEAR(medianPitch(tone), key49Hz, key49Hz * 0.01);
}

// The user logs out: the process ends with the handle open and a note sounding.
TEST(PulseEndToEnd, ProcessEndsWithoutCloseAndNothingHangs)
{
    PulseServer server;
    ASSERT_TRUE(server.ready()) << "the test's PulseAudio daemon did not start";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            winmm::useEnvironment(winmm::Environment::system());
            HMIDIOUT h{};
            if (midiOutOpen(&h, MIDI_MAPPER, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR)
                std::exit(2);
            midiOutShortMsg(h, 0x00803191);
            std::this_thread::sleep_for(200ms);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
