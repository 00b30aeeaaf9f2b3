#include "kernelsequencer.h"

#include "librarylogs.h"

#include <alsa/asoundlib.h>

#include <string_view>

namespace winmm {
namespace {

// The kernel's sequencer, as ALSA's own configuration defines it. Opened with this alone, not
// with the whole configuration, which snd_seq_open reads first: its hooks for the sound
// servers' ALSA plugins connect to the server just to choose PCM defaults, and reading it all
// took more than the rest of opening the mapper together.
constexpr std::string_view kernelSequencer = "seq.default { type hw }";

// A port that exists but is not in use, such as an unused group of a MIDI 2.0 device (kernels
// from 6.5 on; alsa-lib names it SND_SEQ_PORT_CAP_INACTIVE from 1.2.10 on).
constexpr unsigned int inactivePort = 1u << 8;

// A port a person can send to: it receives, takes subscriptions (PipeWire's own clients do
// not), is shown to other clients and is in use.
bool receives(snd_seq_port_info_t* port)
{
    constexpr unsigned int wanted = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;
    constexpr unsigned int unwanted = SND_SEQ_PORT_CAP_NO_EXPORT | inactivePort;
    const unsigned int capability = snd_seq_port_info_get_capability(port);
    return (capability & wanted) == wanted && (capability & unwanted) == 0;
}

ReceivingPort describedPort(snd_seq_client_info_t* client, snd_seq_port_info_t* port)
{
    const std::string clientName = snd_seq_client_info_get_name(client);
    const bool midiThrough =
        snd_seq_client_info_get_type(client) == SND_SEQ_KERNEL_CLIENT && clientName == "Midi Through";
    return {snd_seq_client_info_get_client(client), snd_seq_port_info_get_port(port), clientName,
            snd_seq_port_info_get_name(port), midiThrough};
}

}  // namespace

int openKernelSequencer(snd_seq_t** sequencer, int streams)
{
    routeAlsaLogs();  // ALSA's diagnostics (no sequencer device, say) stay off the terminal
    snd_config_t* configuration = nullptr;
    if (const int error = snd_config_load_string(&configuration, kernelSequencer.data(), kernelSequencer.size());
        error < 0)
        return error;
    const int result = snd_seq_open_lconf(sequencer, "default", streams, 0, configuration);
    snd_config_delete(configuration);
    return result;
}

std::string noSequencerReason(int error)
{
    return std::string("no ALSA sequencer: ") + snd_strerror(error) + " (load it with: sudo modprobe snd-seq)";
}

std::vector<ReceivingPort> receivingPorts(snd_seq_t* sequencer)
{
    std::vector<ReceivingPort> ports;
    const int self = snd_seq_client_id(sequencer);
    snd_seq_client_info_t* client = nullptr;
    snd_seq_port_info_t* port = nullptr;
    snd_seq_client_info_alloca(&client);
    snd_seq_port_info_alloca(&port);
    snd_seq_client_info_set_client(client, -1);
    while (snd_seq_query_next_client(sequencer, client) >= 0) {
        const int number = snd_seq_client_info_get_client(client);
        if (number == self || number == SND_SEQ_CLIENT_SYSTEM)
            continue;
        snd_seq_port_info_set_client(port, number);
        snd_seq_port_info_set_port(port, -1);
        while (snd_seq_query_next_port(sequencer, port) >= 0) {
            if (receives(port))
                ports.push_back(describedPort(client, port));
        }
    }
    return ports;
}

std::optional<ReceivingPort> portAt(snd_seq_t* sequencer, int client, int port)
{
    snd_seq_client_info_t* clientInfo = nullptr;
    snd_seq_port_info_t* portInfo = nullptr;
    snd_seq_client_info_alloca(&clientInfo);
    snd_seq_port_info_alloca(&portInfo);
    if (snd_seq_get_any_client_info(sequencer, client, clientInfo) < 0 ||
        snd_seq_get_any_port_info(sequencer, client, port, portInfo) < 0)
        return std::nullopt;
    return describedPort(clientInfo, portInfo);
}

ReceivingPorts listReceivingPorts()
{
    snd_seq_t* sequencer = nullptr;
    if (const int error = openKernelSequencer(&sequencer, SND_SEQ_OPEN_OUTPUT); error < 0)
        return {{}, noSequencerReason(error)};
    ReceivingPorts listing{receivingPorts(sequencer), {}};
    snd_seq_close(sequencer);
    return listing;
}

}  // namespace winmm
