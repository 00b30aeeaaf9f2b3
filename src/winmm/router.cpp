#include "router.h"

#include <algorithm>

namespace winmm {
namespace {

constexpr Route outputs[] = {Route::Sequencer, Route::Synthesizer};

bool isNoteOn(const ShortMessage& message)
{
    return message.kind() == 0x90 && message.bytes[2] != 0;
}

bool isNoteOff(const ShortMessage& message)
{
    return message.kind() == 0x80 || (message.kind() == 0x90 && message.bytes[2] == 0);
}

// Keys above 0x7F are played as 0x7F, as every output takes them.
std::size_t noteOf(const ShortMessage& message)
{
    return message.channel() * 128u + std::min<std::uint8_t>(message.bytes[1], 0x7F);
}

ShortMessage noteOff(std::size_t note)
{
    return {{static_cast<std::uint8_t>(0x80 | note / 128), static_cast<std::uint8_t>(note % 128), 0}, 3};
}

MMRESULT firstFailure(MMRESULT sofar, MMRESULT next)
{
    return sofar != MMSYSERR_NOERROR ? sofar : next;
}

}  // namespace

Route chooseRoute(bool sequencerSubscribed, bool synthesizerPresent)
{
    if (sequencerSubscribed)
        return Route::Sequencer;
    return synthesizerPresent ? Route::Synthesizer : Route::None;
}

MapperOutput::MapperOutput(std::shared_ptr<MidiOutput> synthesizer, std::shared_ptr<SubscribableOutput> sequencer)
    : synthesizer_(std::move(synthesizer)), sequencer_(std::move(sequencer))
{
}

MapperOutput::~MapperOutput()
{
    for (Route route : outputs) {
        const auto held = played(route).held;
        if (held.none() || !reachable(route))
            continue;
        for (std::size_t note = 0; note < held.size(); ++note) {
            if (held[note])
                output(route).send(noteOff(note));
        }
    }
}

Route MapperOutput::currentRoute()
{
    return chooseRoute(reachable(Route::Sequencer), synthesizer_ != nullptr);
}

bool MapperOutput::reachable(Route route)
{
    switch (route) {
    case Route::Sequencer:
        return sequencer_ != nullptr && sequencer_->hasSubscribers();
    case Route::Synthesizer:
        return synthesizer_ != nullptr;
    case Route::None:
        break;
    }
    return false;
}

MidiOutput& MapperOutput::output(Route route)
{
    if (route == Route::Sequencer)
        return *sequencer_;
    return *synthesizer_;
}

MMRESULT MapperOutput::send(const ShortMessage& message)
{
    if (isNoteOff(message)) {
        if (const std::optional<MMRESULT> released = releaseHeld(message))
            return *released;
    }
    const Route route = currentRoute();
    if (route == Route::None)
        return MIDIERR_NOTREADY;
    return deliver(route, message);
}

std::optional<MMRESULT> MapperOutput::releaseHeld(const ShortMessage& message)
{
    const std::size_t note = noteOf(message);
    std::optional<MMRESULT> result;
    for (Route route : outputs) {
        if (!played(route).held[note])
            continue;
        if (!reachable(route)) {
            played(route).held.reset(note);  // whoever held it has gone
            continue;
        }
        result = firstFailure(result.value_or(MMSYSERR_NOERROR), deliver(route, message));
    }
    return result;
}

MMRESULT MapperOutput::deliver(Route route, const ShortMessage& message)
{
    const MMRESULT result = output(route).send(message);
    if (result != MMSYSERR_NOERROR)
        return result;
    Played& state = played(route);
    state.sounded = true;
    if (isNoteOn(message))
        state.held.set(noteOf(message));
    else if (isNoteOff(message))
        state.held.reset(noteOf(message));
    return result;
}

MMRESULT MapperOutput::setVolume(float left, float right)
{
    return synthesizer_ != nullptr ? synthesizer_->setVolume(left, right) : MMSYSERR_NOTSUPPORTED;
}

MMRESULT MapperOutput::reset()
{
    const Route current = currentRoute();
    bool reached = false;
    MMRESULT result = MMSYSERR_NOERROR;
    for (Route route : outputs) {
        if (route != current && !played(route).sounded)
            continue;
        if (!reachable(route)) {
            played(route) = {};  // its receivers have gone: nothing left to silence
            continue;
        }
        reached = true;
        const MMRESULT outcome = output(route).reset();
        if (outcome == MMSYSERR_NOERROR)
            played(route) = {};
        result = firstFailure(result, outcome);
    }
    return reached ? result : MIDIERR_NOTREADY;
}

}  // namespace winmm
