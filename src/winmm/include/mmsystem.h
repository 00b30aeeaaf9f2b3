#pragma once
// MIDI output service: five calls that open the MIDI mapper, set its volume, send short
// messages, reset it and close it. Every call answers a result code; none throws.

#include <cstdint>

using UINT = std::uint32_t;
using DWORD = std::uint32_t;
using DWORD_PTR = std::uintptr_t;
using MMRESULT = UINT;

// An open MIDI output, as midiOutOpen hands it out. Opaque: only the service knows what
// a value stands for, and it checks every value it is given against its open handles.
enum class HMIDIOUT : std::uint32_t {};

inline constexpr UINT MIDI_MAPPER = 0xFFFFFFFFu;
inline constexpr DWORD CALLBACK_NULL = 0;

inline constexpr MMRESULT MMSYSERR_NOERROR = 0;
inline constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
inline constexpr MMRESULT MMSYSERR_ALLOCATED = 4;
inline constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
inline constexpr MMRESULT MMSYSERR_NOMEM = 7;
inline constexpr MMRESULT MMSYSERR_NOTSUPPORTED = 8;
inline constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
inline constexpr MMRESULT MIDIERR_STILLPLAYING = 65;
inline constexpr MMRESULT MIDIERR_NOTREADY = 67;
inline constexpr MMRESULT MIDIERR_NODEVICE = 68;
inline constexpr MMRESULT MIDIERR_BADOPENMODE = 70;

// Opens the output for deviceId (MIDI_MAPPER is the only device) and writes its handle to
// *handle; on failure *handle is zero. callback and instance must be 0 with CALLBACK_NULL.
// Answers MMSYSERR_BADDEVICEID for another device, MMSYSERR_INVALPARAM for a callback or a
// null handle pointer, MIDIERR_NODEVICE when neither the built-in synthesizer (no soundfont
// or no audio output) nor the ALSA sequencer opens.
MMRESULT midiOutOpen(HMIDIOUT* handle, UINT deviceId, DWORD_PTR callback, DWORD_PTR instance, DWORD flags);
// Low word: left level, high word: right level; 0xFFFF is full, 0 silent. Answers
// MMSYSERR_NOTSUPPORTED when the handle plays through the sequencer alone.
MMRESULT midiOutSetVolume(HMIDIOUT handle, DWORD volume);
// Byte 0 (low-order) is the status byte, bytes 1 and 2 the data bytes; byte 3 is ignored. A
// byte 0 below 0x80 continues the handle's running status. Answers MMSYSERR_INVALPARAM for
// 0xF0 or 0xF7 and for data with no status to continue, MIDIERR_NOTREADY when the output
// could not take the message or nothing would receive it (the sequencer port has no
// subscriber and there is no synthesizer). Data values above 0x7F are taken as 0x7F.
MMRESULT midiOutShortMsg(HMIDIOUT handle, DWORD message);
// Every note off on all 16 channels and the sustain pedal released, on every output the handle
// has played on since its last reset and on the one it plays on now; MIDIERR_NOTREADY when
// none of them can be reached.
MMRESULT midiOutReset(HMIDIOUT handle);
// Releases the notes this handle left sounding; the handle is invalid afterwards.
MMRESULT midiOutClose(HMIDIOUT handle);
// Every call answers MMSYSERR_INVALHANDLE for a zero, closed or never-issued handle, and
// MMSYSERR_NOMEM when memory runs out. Calls are safe from any thread.
