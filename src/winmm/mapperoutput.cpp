#include "mapperoutput.h"

#include "debuglog.h"

#include <cstdio>
#include <string>

namespace winmm {
namespace {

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

// "91 31 7F", as the debug log shows a message.
std::string hexBytes(const ShortMessage& message)
{
    std::string text;
    for (int i = 0; i < message.length; ++i) {
        char byte[4];
        std::snprintf(byte, sizeof byte, "%02X", message.bytes[static_cast<std::size_t>(i)]);
        text += (i == 0 ? "" : " ") + std::string(byte);
    }
    return text;
}

MMRESULT firstFailure(MMRESULT sofar, MMRESULT next)
{
    return sofar != MMSYSERR_NOERROR ? sofar : next;
}

}  // namespace

MapperOutput::MapperOutput(std::shared_ptr<MidiOutput> synthesizer, std::shared_ptr<SubscribableOutput> sequencer,
                           OutputChoice::Route route)
    : synthesizer_(std::move(synthesizer)), sequencer_(std::move(sequencer)), chosen_(route)
{
}

MapperOutput::~MapperOutput()
{
    releaseAll();
}

void MapperOutput::choose(OutputChoice::Route route)
{
    releaseAll();
    chosen_ = route;
}

void MapperOutput::releaseAll()
{
    for (Route route : outputs) {
        auto& held = played(route).held;
        if (held.any() && reachable(route)) {
            for (std::size_t note = 0; note < held.size(); ++note) {
                if (held[note])
                    deliver(route, noteOff(note));
            }
        }
        held.reset();
    }
}

MapperOutput::Route MapperOutput::currentRoute()
{
    if (chosen_ == OutputChoice::Route::Mapper && reachable(Route::Sequencer))
        return Route::Sequencer;
    return synthesizer_ != nullptr ? Route::Synthesizer : Route::None;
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
    if (route == Route::None) {
        debugLine("message " + hexBytes(message) + ": reaches nobody (no subscriber, no synthesizer)");
        return MIDIERR_NOTREADY;
    }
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
    if (debugging())
        logRoute(route, message, result);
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

void MapperOutput::logRoute(Route route, const ShortMessage& message, MMRESULT result)
{
    std::string line = "message " + hexBytes(message) + ": ";
    if (route == Route::Sequencer) {
        const int receivers = sequencer_->subscriberCount();
        line += "to the sequencer, " + std::to_string(receivers) + (receivers == 1 ? " receiver" : " receivers");
    } else {
        line += "to the synthesizer";
    }
    if (result != MMSYSERR_NOERROR)
        line += ", answered " + std::to_string(result);
    debugLine(line);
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
