// The synthesizer's model of FluidSynth's insides, against the FluidSynth installed: a render
// takes the ring's events in exactly where the model says (where FluidSynth starts a block of
// its own), and what the model lets into the ring is never dropped. A FluidSynth that buffers
// or queues otherwise fails here before it loses a note-off in use.

#include "fluidsynthesizer.h"
#include "soundfonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using winmm::FluidSynthesizer;
using winmm::ShortMessage;

constexpr int rate = 44100;
constexpr int polyphony = 64;

std::unique_ptr<FluidSynthesizer> organ()
{
    auto synth = FluidSynthesizer::create(rate, polyphony);
    if (synth == nullptr)
        return nullptr;
    for (const auto& path : winmm::systemSoundfonts()) {
        if (synth->isSoundfont(path) && synth->loadSoundfont(path)) {
            // The reed organ on channel 0 sounds as long as it is held.
            if (!synth->play({{0xC0, 20, 0}, 2}))
                return nullptr;
            return synth;
        }
    }
    return nullptr;
}

// Renders frames one render call at a time; answers the left channel.
std::vector<float> renderEach(FluidSynthesizer& synth, const std::vector<int>& calls)
{
    std::vector<float> left, right;
    for (int frames : calls) {
        std::vector<float> l(static_cast<std::size_t>(frames)), r(static_cast<std::size_t>(frames));
        EXPECT_TRUE(synth.render(frames, l.data(), r.data()));
        left.insert(left.end(), l.begin(), l.end());
    }
    return left;
}

TEST(FluidSynthModel, ARenderTakesTheRingsEventsInWhereTheModelSaysItDoes)
{
    // Two synthesizers alike; the second gets a note after a render of one frame, which starts a
    // block of FluidSynth's own. Rendered a frame at a time, both give the same samples for as
    // long as the model says the note waits, and the note sounds from the render that the
    // model says took it in.
    auto silent = organ();
    auto struck = organ();
    ASSERT_NE(silent, nullptr);
    ASSERT_NE(struck, nullptr);
    renderEach(*silent, {1});
    renderEach(*struck, {1});
    ASSERT_FALSE(struck->eventsWaiting());
    ASSERT_TRUE(struck->play({{0x90, 69, 127}, 3}));
    ASSERT_TRUE(struck->eventsWaiting());

    int waited = 0;  // renders after which the model says the note still waits
    for (;;) {
        const float sample = renderEach(*struck, {1}).front();
        const float without = renderEach(*silent, {1}).front();
        if (!struck->eventsWaiting())
            break;
        ASSERT_EQ(sample, without) << "the note sounds " << waited << " frames on, before the model took it in";
        ASSERT_LT(++waited, 4096) << "no render took the note in";
    }
    EXPECT_GT(waited, 0) << "a render that FluidSynth serves from its last block takes nothing in";
    const std::vector<int> frames(16, 1);
    EXPECT_NE(renderEach(*struck, frames), renderEach(*silent, frames))
        << "the note does not sound once the model took it in";
}

TEST(FluidSynthModel, WhatTheModelLetsIntoTheRingIsNeverDropped)
{
    auto synth = organ();
    ASSERT_NE(synth, nullptr);
    // Every voice sounding, each note taken in before the next: the costliest state for
    // controllers, which touch every voice.
    for (std::uint8_t key = 24; key < 24 + polyphony; ++key) {
        ASSERT_TRUE(synth->play({{0x90, key, 100}, 3}));
        renderEach(*synth, {64});
    }
    ASSERT_GE(synth->activeVoices(), polyphony / 2);

    struct Burst {
        const char* what;
        ShortMessage message;
    };
    const Burst bursts[] = {{"pan", ShortMessage::controller(0, 10, 0)},
                            {"expression", ShortMessage::controller(0, 11, 0)},
                            {"pitch bend", {{0xE0, 0, 0x50}, 3}},
                            {"note on", {{0x90, 60, 90}, 3}},
                            {"note off", ShortMessage::noteOff(0, 30)}};
    for (const Burst& burst : bursts) {
        SCOPED_TRACE(burst.what);
        int let = 0;
        for (std::uint8_t value = 0; synth->hasRoomFor(burst.message) && let < 10000; ++let, ++value) {
            ShortMessage message = burst.message;
            if (burst.message.kind() == 0xB0)
                message.bytes[2] = value & 0x7F;
            ASSERT_TRUE(synth->play(message)) << "FluidSynth dropped message " << let << " of those the model let in";
        }
        EXPECT_GT(let, 0);
        renderEach(*synth, {64});
        EXPECT_FALSE(synth->eventsWaiting());
    }
}

}  // namespace
