// Opening a handle never waits for the sound server: the synthesizer's sink opens on a thread of
// the service's own, and a message sent before the server has answered waits for that answer,
// then answers as it would have once the server was there.

#include "audioanalysis.h"
#include "builtinsynthesizer.h"
#include "offlinesink.h"
#include "service.h"
#include "soundfonts.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>

namespace {

using namespace std::chrono_literals;

constexpr DWORD on01 = 0x00803191;

// A sound server that answers the first sink asked for only when the test lets it.
class SlowServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto openSink = [this](winmm::SynthEngine& engine) -> std::unique_ptr<winmm::AudioSink> {
            std::unique_lock lock(mutex_);
            if (++opens_ == 1)
                changed_.wait_for(lock, 20s, [this] { return answering_; });
            if (!serverUp_)
                return nullptr;
            auto sink = std::make_unique<winmm::OfflineSink>(engine);
            sink_ = sink.get();
            return sink;
        };
        winmm::useEnvironment(
            {[openSink] { return winmm::BuiltinSynthesizer::load(winmm::systemSoundfonts(), openSink); },
             [] { return winmm::declined<winmm::SequencerPort>("no sequencer in this test"); }});
    }

    void TearDown() override
    {
        answer(true);  // nothing is left waiting, whatever failed
        winmm::useEnvironment(winmm::Environment::system());
    }

    // The server answers: with a sink, or that it does not run.
    void answer(bool serverUp)
    {
        std::lock_guard lock(mutex_);
        serverUp_ = serverUp;
        answering_ = true;
        changed_.notify_all();
    }

    int opens()
    {
        std::lock_guard lock(mutex_);
        return opens_;
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    bool answering_ = false;
    bool serverUp_ = true;
    int opens_ = 0;
    winmm::OfflineSink* sink_ = nullptr;
};

TEST_F(SlowServer, OpenAnswersAtOnceAndTheFirstNoteWaitsForTheServerThenSounds)
{
    HMIDIOUT h{};
    ASSERT_EQ(midiOutOpen(&h, MIDI_MAPPER, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR) << "while the server is silent";
    EXPECT_EQ(midiOutSetVolume(h, 0xFFFFFFFF), MMSYSERR_NOERROR);
    auto note = std::async(std::launch::async, [h] { return midiOutShortMsg(h, on01); });
    EXPECT_EQ(note.wait_for(300ms), std::future_status::timeout) << "the note did not wait for the server";

    answer(true);
    EXPECT_EQ(note.get(), MMSYSERR_NOERROR);
    sink_->render(22050);
    EXPECT_GT(audio::rmsDbfs(sink_->take().left), -60) << "the note was not played into the server's sink";
    EXPECT_EQ(opens(), 1);
    EXPECT_EQ(midiOutClose(h), MMSYSERR_NOERROR);
}

TEST_F(SlowServer, ANoteBeforeAServerThatNeverComesAnswersNotReadyAfterLookingOnceMore)
{
    HMIDIOUT h{};
    ASSERT_EQ(midiOutOpen(&h, MIDI_MAPPER, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    auto note = std::async(std::launch::async, [h] { return midiOutShortMsg(h, on01); });
    EXPECT_EQ(note.wait_for(300ms), std::future_status::timeout);

    answer(false);
    EXPECT_EQ(note.get(), MIDIERR_NOTREADY);
    EXPECT_EQ(opens(), 2) << "the note looks for a server itself once the first answer is in";
    EXPECT_EQ(midiOutClose(h), MMSYSERR_NOERROR);
}

TEST_F(SlowServer, AHandleClosedBeforeTheServerAnswersLeavesTheNextOneSounding)
{
    HMIDIOUT h{};
    ASSERT_EQ(midiOutOpen(&h, MIDI_MAPPER, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    auto closed = std::async(std::launch::async, [h] { return midiOutClose(h); });
    answer(true);
    EXPECT_EQ(closed.get(), MMSYSERR_NOERROR);

    ASSERT_EQ(midiOutOpen(&h, MIDI_MAPPER, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    EXPECT_EQ(midiOutShortMsg(h, on01), MMSYSERR_NOERROR);
    sink_->render(22050);
    EXPECT_GT(audio::rmsDbfs(sink_->take().left), -60);
    EXPECT_EQ(midiOutClose(h), MMSYSERR_NOERROR);
}

}  // namespace
