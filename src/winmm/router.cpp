#include "router.h"

namespace winmm {
namespace {

constexpr Route outputs[] = {Route::Sequencer, Route::Synthesizer};

constexpr std::size_t keys = largestDataValue + 1;

// The note by channel and key, the key as every output plays it.
std::size_t noteOf(const ShortMessage& message)
{
    return message.channel() * keys + message.data(1);
}

ShortMessage noteOff(std::size_t note)
{
    return ShortMessage::noteOff(static_cast<int>(note / keys), static_cast<std::uint8_t>(note % keys));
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
    if (message.isNoteOff()) {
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
    if (message.isNoteOn())
        state.held.set(noteOf(message));
    else if (message.isNoteOff())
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
