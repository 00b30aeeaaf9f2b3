// The mapper's routing: the sequencer while its port has subscribers, else the synthesizer;
// notes released where they sound, and nothing answered as sent that nobody received.

#include "mapperoutput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using winmm::MapperOutput;
using winmm::ShortMessage;

// Checks where MapperOutput sends each message, using two fake outputs that write what they
// receive into one shared log. A test flips the sequencer's subscribed flag between messages and
// compares the log, so both the destination and the order across outputs are checked. The mapper
// remembers which output holds each sounding note: a note off follows the note, while other
// messages follow the current route. Log entries show status and first data byte in decimal, so
// 144 is a note on and 128 a note off on channel 0.
class FakeOutput : public winmm::SubscribableOutput {
public:
    explicit FakeOutput(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {}
    bool hasSubscribers() override { return subscribed; }
    int subscriberCount() override { return subscribed ? 1 : 0; }
    MMRESULT send(const ShortMessage& m) override
    {
        log_.push_back(name_ + " " + std::to_string(m.bytes[0]) + " " + std::to_string(m.bytes[1]));
        return MMSYSERR_NOERROR;
    }
    MMRESULT setVolume(float, float) override
    {
        log_.push_back(name_ + " volume");
        return volumeResult;
    }
    MMRESULT reset() override
    {
        log_.push_back(name_ + " reset");
        return MMSYSERR_NOERROR;
    }
    // Tests change this while the mapper is in use, to play a subscriber that comes or goes
    // between two messages.
    bool subscribed = false;
    MMRESULT volumeResult = MMSYSERR_NOERROR;

private:
    // A reference to the log in Outputs, which therefore has to outlive the fake.
    std::vector<std::string>& log_;
    std::string name_;
};

ShortMessage noteOn(std::uint8_t key)
{
    return {{0x90, key, 0x40}, 3};
}
ShortMessage noteOff(std::uint8_t key)
{
    return {{0x80, key, 0x00}, 3};
}

// The log is declared first because members are initialised in order and both fakes bind to it.
// Tests declare Outputs before the mapper, so the mapper, which may still send note offs as it is
// destroyed, goes first.
struct Outputs {
    std::vector<std::string> log;
    std::shared_ptr<FakeOutput> synth = std::make_shared<FakeOutput>(log, "synth");
    std::shared_ptr<FakeOutput> sequencer = std::make_shared<FakeOutput>(log, "seq");
};

TEST(Mapper, FollowsTheSubscriptionsMessageByMessage)
{
    Outputs o;
    MapperOutput mapper(o.synth, o.sequencer);
    mapper.send(noteOn(1));
    o.sequencer->subscribed = true;
    mapper.send(noteOn(2));
    o.sequencer->subscribed = false;
    mapper.send(noteOn(3));
    EXPECT_EQ(o.log, (std::vector<std::string>{"synth 144 1", "seq 144 2", "synth 144 3"}));
}

TEST(Mapper, NoteOffGoesToTheOutputThatHoldsTheNote)
{
    Outputs o;
    MapperOutput mapper(o.synth, o.sequencer);
    mapper.send(noteOn(49));
    o.sequencer->subscribed = true;
    EXPECT_EQ(mapper.send(noteOff(49)), MMSYSERR_NOERROR);
    // A note on with velocity 0 counts as a note off. Nobody holds key 49 any more, so it goes to
    // the sequencer, unchanged, as 144 49.
    EXPECT_EQ(mapper.send({{0x90, 49, 0}, 3}), MMSYSERR_NOERROR) << "released already: goes to the route";
    mapper.send(noteOn(50));
    o.sequencer->subscribed = false;
    mapper.send(noteOn(50));  // the same key on both outputs
    // Both outputs were given key 50, but only the synthesizer gets the note off, since the
    // sequencer has no subscribers now.
    mapper.send(noteOff(50));
    EXPECT_EQ(o.log, (std::vector<std::string>{"synth 144 49", "synth 128 49", "seq 144 49", "seq 144 50",
                                               "synth 144 50", "synth 128 50"}))
        << "the sequencer's subscribers left with their note: nobody to release it for";
}

TEST(Mapper, TheSynthesizerAloneGetsTheMessagesWhileThePortHasSubscribers)
{
    Outputs o;
    o.sequencer->subscribed = true;
    // The choice of the synthesizer outweighs the subscribers that are there from the start.
    MapperOutput mapper(o.synth, o.sequencer, winmm::OutputChoice::Route::Synthesizer);
    mapper.send(noteOn(1));
    mapper.choose(winmm::OutputChoice::Route::Mapper);
    mapper.send(noteOn(2));
    mapper.choose(winmm::OutputChoice::Route::Synthesizer);
    mapper.send(noteOn(3));
    EXPECT_EQ(o.log, (std::vector<std::string>{"synth 144 1", "synth 128 1", "seq 144 2", "seq 128 2", "synth 144 3"}))
        << "each choice releases the notes held before it, where they sound";
}

TEST(Mapper, AChoiceReleasesEveryHeldNoteOnEveryOutputOnceAndNothingElse)
{
    Outputs o;
    MapperOutput mapper(o.synth, o.sequencer);
    mapper.send(noteOn(60));
    mapper.send(noteOn(61));
    mapper.send(noteOff(61));
    o.sequencer->subscribed = true;
    mapper.send(noteOn(62));
    // Drops the setup's messages, so that the log below holds only what the choice itself sends.
    o.log.clear();
    // Notes are released even though the route stays the same. Key 61 was released before and is
    // not repeated.
    mapper.choose(winmm::OutputChoice::Route::Mapper);
    EXPECT_EQ(o.log, (std::vector<std::string>{"seq 128 62", "synth 128 60"}));
    o.log.clear();
    // Adds nothing to the log, as the choice before it left no note held.
    mapper.choose(winmm::OutputChoice::Route::Synthesizer);
    mapper.send(noteOff(62));
    EXPECT_EQ(o.log, (std::vector<std::string>{"synth 128 62"})) << "released already: the note off goes to the route";
}

TEST(Mapper, NoteOffOnBothOutputsWhenBothHoldTheNote)
{
    Outputs o;
    MapperOutput mapper(o.synth, o.sequencer);
    mapper.send(noteOn(60));
    o.sequencer->subscribed = true;
    mapper.send(noteOn(60));
    o.log.clear();
    mapper.send({{0x90, 60, 0}, 3});
    // The note off reaches both in the form it was sent, as 144 with velocity 0, not turned into
    // 128.
    EXPECT_EQ(o.log, (std::vector<std::string>{"seq 144 60", "synth 144 60"}));
}

TEST(Mapper, ResetSilencesEveryOutputTheHandlePlayedOn)
{
    Outputs o;
    MapperOutput mapper(o.synth, o.sequencer);
    mapper.send(noteOn(49));
    o.sequencer->subscribed = true;
    // The synthesizer is reset too, though the route has moved on, because note 49 was played
    // there.
    EXPECT_EQ(mapper.reset(), MMSYSERR_NOERROR);
    EXPECT_EQ(mapper.reset(), MMSYSERR_NOERROR);
    EXPECT_EQ(o.log, (std::vector<std::string>{"synth 144 49", "seq reset", "synth reset", "seq reset"}))
        << "the second reset finds only the current output played on";
}

TEST(Mapper, NothingToReceiveIsNotReady)
{
    Outputs o;
    MapperOutput mapper(nullptr, o.sequencer);
    EXPECT_EQ(mapper.send(noteOn(1)), MIDIERR_NOTREADY);
    EXPECT_EQ(mapper.reset(), MIDIERR_NOTREADY);
    o.sequencer->subscribed = true;
    EXPECT_EQ(mapper.send(noteOn(2)), MMSYSERR_NOERROR);
    o.sequencer->subscribed = false;
    // The note off has no one to go to and is not logged, and the caller learns so from the
    // answer.
    EXPECT_EQ(mapper.send(noteOff(2)), MIDIERR_NOTREADY) << "its subscriber has gone";
    EXPECT_EQ(o.log, (std::vector<std::string>{"seq 144 2"}));
}

TEST(Mapper, VolumeIsTheSynthesizersAndNotSupportedWithTheSequencerAlone)
{
    Outputs o;
    o.sequencer->subscribed = true;
    EXPECT_EQ(MapperOutput(nullptr, o.sequencer).setVolume(1, 1), MMSYSERR_NOTSUPPORTED);
    // The volume goes to the synthesizer even while the sequencer is the route, and the sequencer
    // is not asked: the log holds a single entry.
    EXPECT_EQ(MapperOutput(o.synth, o.sequencer).setVolume(1, 1), MMSYSERR_NOERROR);
    EXPECT_EQ(o.log, std::vector<std::string>{"synth volume"});
}

TEST(Mapper, ClosingReleasesTheNotesTheHandleLeftSoundingWhereTheySound)
{
    Outputs o;
    {
        MapperOutput mapper(o.synth, o.sequencer);
        mapper.send(noteOn(60));
        mapper.send(noteOn(64));
        mapper.send(noteOff(60));
        o.sequencer->subscribed = true;
        // Channel 1, key 0x31 = 49. The velocity byte 0x80 has its low seven bits clear, yet the
        // message counts as a note on: closing releases it with 129 49, the note off of the same
        // channel.
        mapper.send({{0x91, 0x31, 0x80}, 3});
        o.log.clear();
    }
    // Key 60 is absent because its note off was sent before the close.
    EXPECT_EQ(o.log, (std::vector<std::string>{"seq 129 49", "synth 128 64"}));
}

}  // namespace
