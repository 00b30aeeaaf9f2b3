#include "eventring.h"

namespace winmm {
namespace {

// Ring slots a message may take, measured with TimGM6mb. A note-on takes up to about 120 slots
// (most when it releases an earlier note on the same key); it is reserved at 256 so that the
// layered instruments of bigger soundfonts stay covered. A note-off releases the voices of one
// note (FluidSynth releases a key's earlier note when the key is struck again). Controllers,
// pressure and pitch bend take nothing while no voice sounds and up to 4 slots per sounding
// voice, balance and pan 8; resetting all controllers, or the whole synthesizer, takes about
// 600 as soon as one voice sounds.
constexpr int noteOnSlots = 256;
constexpr int noteOffSlots = 32;
// At most what a reset of all controllers, or of the whole synthesizer, takes; a program
// change, which may select another preset of every voice's channel, is counted the same.
constexpr int resetRingSlots = 640;

// The share of the ring filled before the renderer catches up.
constexpr int usableRingPercent = 75;

}  // namespace

int ringSlotsFor(const ShortMessage& message, const FluidSynthesizer& synth)
{
    if (message.isNoteOn())
        return noteOnSlots;
    if (message.isNoteOff())
        return noteOffSlots;
    if (message.kind() == 0xC0 || message.status() == ShortMessage::systemResetStatus)
        return resetRingSlots;
    const int activeVoices = synth.activeVoices();
    if (activeVoices == 0)
        return 0;
    if (message.isController(control::resetAllControllers))
        return resetRingSlots;
    const bool panOrBalance = message.isController(control::balance) || message.isController(control::pan);
    return (panOrBalance ? 8 : 4) * activeVoices + 8;
}

int usableRingSlots(int polyphony)
{
    return polyphony * 64 * usableRingPercent / 100;
}

}  // namespace winmm
