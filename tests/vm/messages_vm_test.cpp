// Every kind of short message, as a sequencer client (aseqdump) and a MIDI cable (the virtual
// card's raw device) get it from the service.

#include "openhandle.h"
#include "sequencerpeers.h"

#include <vector>

namespace {

struct Case {
    DWORD word;
    const char* event;  // as aseqdump prints it
    const char* bytes;  // as the cable carries it
};

const Case cases[] = {
    {0x00403C90, "Note on 0, note 60, velocity 64", "90 3C 40"},
    {0x00003C80, "Note off 0, note 60, velocity 0", "80 3C 00"},
    // On 01, Off 01 and the default Send: a velocity of 0x80 arrives as 127, still a note on.
    {0x00803191, "Note on 1, note 49, velocity 127", "91 31 7F"},
    {0x00003181, "Note off 1, note 49, velocity 0", "81 31 00"},
    {0x00803690, "Note on 0, note 54, velocity 127", "90 36 7F"},
    {0x00003690, "Note off 0, note 54", "90 36 00"},
    {0x00644AA3, "Polyphonic aftertouch 3, note 74, value 100", "A3 4A 64"},
    {0x007F07B4, "Control change 4, controller 7, value 127", "B4 07 7F"},
    {0x000013C5, "Program change 5, program 19", "C5 13"},
    {0x00000014, "Program change 5, program 20", "C5 14"},  // running status
    {0x000055D6, "Channel aftertouch 6, value 85", "D6 55"},
    {0x004000E7, "Pitch bend 7, value 0", "E7 00 40"},
    {0x000000E7, "Pitch bend 7, value -8192", "E7 00 00"},
    {0x007F7FE7, "Pitch bend 7, value 8191", "E7 7F 7F"},
    {0x002001E7, "Pitch bend 7, value -4095", "E7 01 20"},
    {0x00401190, "Note on 0, note 17, velocity 64", "90 11 40"},
    {0x000000F8, "Clock", "F8"},
    {0x00000011, "Note off 0, note 17", "90 11 00"},  // running status goes on across real time
    {0x00FF8092, "Note on 2, note 127, velocity 127", "92 7F 7F"},
    {0x00FFFFE8, "Pitch bend 8, value 8191", "E8 7F 7F"},
    {0x000025F1, "MTC quarter frame 25h", "F1 25"},
    {0x000102F2, "Song position pointer value 130", "F2 02 01"},
    {0x000005F3, "Song select value 5", "F3 05"},
    {0x00407FE8, "Pitch bend 8, value 127", "E8 7F 40"},  // a system message ends running status
    {0x000000F6, "Tune request", "F6"},
    {0x000000F9, "System exclusive F9", "F9"},
    {0x000000FA, "Start", "FA"},
    {0x000000FB, "Continue", "FB"},
    {0x000000FC, "Stop", "FC"},
    {0x000000FD, "System exclusive FD", "FD"},
    {0x000000FE, "Active Sensing", "FE"},
    {0x000000FF, "Reset", "FF"},
};

using Messages = OpenHandle;

TEST_F(Messages, EveryKindArrivesInOrderAsComposed)
{
    EventDump dump;
    dump.subscribe();
    RawMidiPort cable;
    std::vector<std::string> expectedEvents, expectedBytes;
    for (const Case& c : cases) {
        EXPECT_EQ(midiOutShortMsg(handle, c.word), MMSYSERR_NOERROR) << std::hex << c.word;
        expectedEvents.push_back(c.event);
        expectedBytes.push_back(c.bytes);
    }
    dump.expectExactly(expectedEvents);
    EXPECT_EQ(decodeMidiStream(cable.read(SIZE_MAX, 1s)), expectedBytes);
}

}  // namespace
