#pragma once
// Short MIDI messages as the service receives them (one 32-bit word, status in the low byte),
// and what the service knows of their meaning: note on and off, 7-bit data, the controllers
// it acts on and the messages that release a channel.

#include "mmsystem.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

namespace winmm {

inline constexpr int midiChannels = 16;
inline constexpr std::uint8_t largestDataValue = 0x7F;

// Controller numbers.
namespace control {
inline constexpr std::uint8_t dataEntry = 6;
inline constexpr std::uint8_t balance = 8;
inline constexpr std::uint8_t pan = 10;
inline constexpr std::uint8_t dataEntryFine = 38;
inline constexpr std::uint8_t sustain = 64;
inline constexpr std::uint8_t dataIncrement = 96;
inline constexpr std::uint8_t dataDecrement = 97;
// 120 to 127 are channel mode messages: they act on the channel, they hold no state.
inline constexpr std::uint8_t firstChannelMode = 120;
inline constexpr std::uint8_t resetAllControllers = 121;
inline constexpr std::uint8_t allNotesOff = 123;
}  // namespace control

struct ShortMessage {
    static constexpr std::uint8_t noteOffStatus = 0x80;
    static constexpr std::uint8_t noteOnStatus = 0x90;
    static constexpr std::uint8_t controllerStatus = 0xB0;
    static constexpr std::uint8_t systemResetStatus = 0xFF;

    std::array<std::uint8_t, 3> bytes{};
    int length = 0;  // 1 to 3 bytes, as the status byte says

    static constexpr ShortMessage noteOff(int channel, std::uint8_t key)
    {
        return {{static_cast<std::uint8_t>(noteOffStatus | channel), key, 0}, 3};
    }
    static constexpr ShortMessage controller(int channel, std::uint8_t number, std::uint8_t value)
    {
        return {{static_cast<std::uint8_t>(controllerStatus | channel), number, value}, 3};
    }

    std::uint8_t status() const { return bytes[0]; }
    std::uint8_t kind() const { return bytes[0] & 0xF0; }  // 0x80 to 0xF0
    int channel() const { return bytes[0] & 0x0F; }
    // Data byte 1 or 2 as MIDI carries it: 7 bits, a value above 0x7F taken as 0x7F (the
    // synthesizer refuses 128, and the kernel keeps 7 bits when it writes MIDI bytes).
    std::uint8_t data(int index) const { return std::min(bytes[index], largestDataValue); }

    bool isNoteOn() const { return kind() == noteOnStatus && bytes[2] != 0; }
    // A note on with velocity 0 is a note off too.
    bool isNoteOff() const { return kind() == noteOffStatus || (kind() == noteOnStatus && bytes[2] == 0); }
    bool isController(std::uint8_t number) const { return kind() == controllerStatus && bytes[1] == number; }
};

// What releases every channel: the sustain pedal up and all notes off, on each of the 16.
inline constexpr std::array<ShortMessage, 2 * midiChannels> channelReleases = [] {
    std::array<ShortMessage, 2 * midiChannels> messages{};
    for (int channel = 0; channel < midiChannels; ++channel) {
        messages[2 * channel] = ShortMessage::controller(channel, control::sustain, 0);
        messages[2 * channel + 1] = ShortMessage::controller(channel, control::allNotesOff, 0);
    }
    return messages;
}();

// Bytes a message with this status byte takes, status included; 0 for 0xF0 and 0xF7, which
// belong to system exclusive data and cannot travel in a short message, and for data bytes.
int messageLength(std::uint8_t status);

// Composes the words of one handle into messages, keeping the running status: a word whose
// first byte is below 0x80 continues the last channel status composed.
class MessageComposer {
public:
    // The message, or nothing when the word cannot be sent (system exclusive bytes, or data
    // without a status to continue).
    std::optional<ShortMessage> compose(DWORD word);

private:
    std::uint8_t runningStatus_ = 0;
};

}  // namespace winmm
