// Short messages as sequencer events: the type by status, data values of at most 0x7F.

#include "sequencerevent.h"

#include <gtest/gtest.h>

namespace {

using winmm::ShortMessage;

snd_seq_event_t eventFor(const ShortMessage& message)
{
    snd_seq_event_t ev;
    snd_seq_ev_clear(&ev);
    EXPECT_TRUE(winmm::toSequencerEvent(message, ev));
    return ev;
}

TEST(SequencerEvent, NoteOnWithVelocity0x80IsANoteOnWithFullVelocity)
{
    const auto ev = eventFor({{0x91, 0x31, 0x80}, 3});
    EXPECT_EQ(ev.type, SND_SEQ_EVENT_NOTEON);
    EXPECT_EQ(ev.data.note.channel, 1);
    EXPECT_EQ(ev.data.note.note, 0x31);
    EXPECT_EQ(ev.data.note.velocity, 0x7F);
    EXPECT_EQ(eventFor({{0x80, 0xF1, 0xFF}, 3}).data.note.note, 0x7F);
}

TEST(SequencerEvent, ChannelMessages)
{
    struct Case {
        ShortMessage message;
        snd_seq_event_type_t type;
        int channel, param, value;
    };
    const Case cases[] = {
        {{{0xB2, 0x07, 0x64}, 3}, SND_SEQ_EVENT_CONTROLLER, 2, 7, 100},
        {{{0xC1, 0x0E, 0x00}, 2}, SND_SEQ_EVENT_PGMCHANGE, 1, 0, 14},
        {{{0xDF, 0x40, 0x00}, 2}, SND_SEQ_EVENT_CHANPRESS, 15, 0, 64},
        {{{0xE0, 0x00, 0x40}, 3}, SND_SEQ_EVENT_PITCHBEND, 0, 0, 0},
        {{{0xE0, 0x7F, 0x7F}, 3}, SND_SEQ_EVENT_PITCHBEND, 0, 0, 8191},
        // Data values above 0x7F, taken as 0x7F.
        {{{0xB0, 0x80, 0x80}, 3}, SND_SEQ_EVENT_CONTROLLER, 0, 127, 127},
        {{{0xC0, 0xFF, 0x00}, 2}, SND_SEQ_EVENT_PGMCHANGE, 0, 0, 127},
        {{{0xE0, 0xFF, 0x80}, 3}, SND_SEQ_EVENT_PITCHBEND, 0, 0, 8191},
    };
    for (const Case& c : cases) {
        const auto ev = eventFor(c.message);
        EXPECT_EQ(ev.type, c.type) << int(c.message.bytes[0]);
        EXPECT_EQ(ev.data.control.channel, c.channel) << int(c.message.bytes[0]);
        EXPECT_EQ(ev.data.control.param, static_cast<unsigned>(c.param)) << int(c.message.bytes[0]);
        EXPECT_EQ(ev.data.control.value, c.value) << int(c.message.bytes[0]);
    }
}

TEST(SequencerEvent, SystemMessages)
{
    EXPECT_EQ(eventFor({{0xF8, 0, 0}, 1}).type, SND_SEQ_EVENT_CLOCK);
    EXPECT_EQ(eventFor({{0xFF, 0, 0}, 1}).type, SND_SEQ_EVENT_RESET);
    const auto songPosition = eventFor({{0xF2, 0x01, 0x02}, 3});
    EXPECT_EQ(songPosition.type, SND_SEQ_EVENT_SONGPOS);
    EXPECT_EQ(songPosition.data.control.value, 2 << 7 | 1);
    EXPECT_EQ(eventFor({{0xF2, 0xFF, 0xFF}, 3}).data.control.value, 16383);
    for (std::uint8_t status : {0xF9, 0xFD}) {
        const ShortMessage message{{status, 0, 0}, 1};
        const auto raw = eventFor(message);
        EXPECT_EQ(raw.type, SND_SEQ_EVENT_SYSEX) << "a real-time byte without an event type goes as itself";
        ASSERT_EQ(raw.data.ext.len, 1u);
        EXPECT_EQ(*static_cast<const std::uint8_t*>(raw.data.ext.ptr), status);
    }
    snd_seq_event_t ev;
    snd_seq_ev_clear(&ev);
    EXPECT_FALSE(winmm::toSequencerEvent({{0xF4, 0, 0}, 1}, ev)) << "an undefined system common status has no event";
}

}  // namespace
