#pragma once
// The program's name as people see it: its title, and its name in the sequencer's, the sound
// servers' and the mixers' lists.

inline constexpr const char* productName = "MIDI Test";
