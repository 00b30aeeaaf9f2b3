#pragma once
// The kernel's ALSA sequencer: opening a client on it, and the ports of its other clients
// that can receive.

#include "midiports.h"

#include <optional>
#include <vector>

using snd_seq_t = struct _snd_seq;

namespace winmm {

// snd_seq_open for the kernel's sequencer alone; an ALSA error code (negative) on failure.
int openKernelSequencer(snd_seq_t** sequencer, int streams);

// Why a sequencer could not be opened, with what to do about it.
std::string noSequencerReason(int error);

// The ports a person can send to (they receive, take subscriptions, are shown to other clients
// and are active), but those of the calling client and of the system client, by client and
// port number.
std::vector<ReceivingPort> receivingPorts(snd_seq_t* sequencer);

// The port at this address with its names; none when it is not there.
std::optional<ReceivingPort> portAt(snd_seq_t* sequencer, int client, int port);

}  // namespace winmm
