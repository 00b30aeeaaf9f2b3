#include "sequencerport.h"

#include "clientname.h"
#include "debuglog.h"
#include "kernelsequencer.h"
#include "portnames.h"
#include "sequencerevent.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <mutex>

namespace winmm {

Opening<SequencerPort> SequencerPort::open()
{
    const auto failed = [](const char* what, int error) {
        return declined<SequencerPort>(std::string(what) + ": " + snd_strerror(error));
    };
    snd_seq_t* sequencer = nullptr;
    // Input too: the announcements of clients and ports that come and go.
    if (const int error = openKernelSequencer(&sequencer, SND_SEQ_OPEN_DUPLEX); error < 0)
        return declined<SequencerPort>(noSequencerReason(error));
    if (const int error = snd_seq_set_client_name(sequencer, clientName); error < 0) {
        snd_seq_close(sequencer);
        return failed("snd_seq_set_client_name", error);
    }
    const int port =
        snd_seq_create_simple_port(sequencer, clientName, SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
                                   SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    if (port < 0) {
        snd_seq_close(sequencer);
        return failed("snd_seq_create_simple_port", port);
    }
    return {std::unique_ptr<SequencerPort>(new SequencerPort(sequencer, port)), {}};
}

SequencerPort::SequencerPort(snd_seq_t* sequencer, int port) : sequencer_(sequencer), port_(port)
{
}

SequencerPort::~SequencerPort()
{
    follower_.reset();
    snd_seq_close(sequencer_);
}

bool SequencerPort::followingAnnouncements()
{
    if (follower_ != nullptr)
        return true;
    std::string reason;
    follower_ = DestinationFollower::start(sequencer_, port_, mutex_, reason);
    if (follower_ == nullptr)
        warningLine("cannot follow the sequencer's ports: " + reason);
    return follower_ != nullptr;
}

void SequencerPort::follow(std::vector<PortName> names)
{
    std::lock_guard lock(mutex_);
    if (follower_ == nullptr && names.empty())
        return;
    if (followingAnnouncements())
        follower_->follow(std::move(names));
}

std::vector<ChosenPort> SequencerPort::followed()
{
    std::lock_guard lock(mutex_);
    return follower_ != nullptr ? follower_->followed() : std::vector<ChosenPort>{};
}

void SequencerPort::onChange(std::function<void()> changed)
{
    DestinationFollower* follower = nullptr;
    {
        std::lock_guard lock(mutex_);
        if (changed && !followingAnnouncements())
            return;
        follower = follower_.get();
    }
    // Outside the port's lock: the follower's thread holds it while it reads announcements,
    // and the listener may be running there.
    if (follower != nullptr)
        follower->onAnnouncement(std::move(changed));
}

bool SequencerPort::hasSubscribers()
{
    std::lock_guard lock(mutex_);
    return subscriber(0).has_value();
}

int SequencerPort::subscriberCount()
{
    std::lock_guard lock(mutex_);
    int count = 0;
    while (subscriber(count))
        ++count;
    return count;
}

std::vector<ReceivingPort> SequencerPort::receivers()
{
    std::lock_guard lock(mutex_);
    std::vector<ReceivingPort> ports;
    for (int index = 0; const std::optional<snd_seq_addr_t> address = subscriber(index); ++index) {
        if (std::optional<ReceivingPort> port = portAt(sequencer_, address->client, address->port))
            ports.push_back(std::move(*port));
    }
    std::sort(ports.begin(), ports.end(), addressBefore);
    return ports;
}

std::vector<ReceivingPort> SequencerPort::receivingPorts()
{
    std::lock_guard lock(mutex_);
    return winmm::receivingPorts(sequencer_);
}

std::optional<snd_seq_addr_t> SequencerPort::subscriber(int index)
{
    snd_seq_query_subscribe_t* query = nullptr;
    snd_seq_query_subscribe_alloca(&query);
    snd_seq_addr_t root{static_cast<unsigned char>(snd_seq_client_id(sequencer_)), static_cast<unsigned char>(port_)};
    snd_seq_query_subscribe_set_root(query, &root);
    snd_seq_query_subscribe_set_type(query, SND_SEQ_QUERY_SUBS_READ);
    snd_seq_query_subscribe_set_index(query, index);
    if (snd_seq_query_port_subscribers(sequencer_, query) < 0)
        return std::nullopt;
    return *snd_seq_query_subscribe_get_addr(query);
}

std::string SequencerPort::address() const
{
    return std::to_string(snd_seq_client_id(sequencer_)) + ":" + std::to_string(port_);
}

MMRESULT SequencerPort::send(const ShortMessage& message)
{
    std::lock_guard lock(mutex_);
    return output(message);
}

MMRESULT SequencerPort::setVolume(float, float)
{
    return MMSYSERR_NOTSUPPORTED;
}

MMRESULT SequencerPort::reset()
{
    std::lock_guard lock(mutex_);
    for (const ShortMessage& release : channelReleases) {
        if (const MMRESULT result = output(release); result != MMSYSERR_NOERROR)
            return result;
    }
    return MMSYSERR_NOERROR;
}

MMRESULT SequencerPort::output(const ShortMessage& message)
{
    snd_seq_event_t ev;
    snd_seq_ev_clear(&ev);
    if (!toSequencerEvent(message, ev))
        return MMSYSERR_NOTSUPPORTED;
    snd_seq_ev_set_source(&ev, port_);
    snd_seq_ev_set_subs(&ev);
    snd_seq_ev_set_direct(&ev);
    if (snd_seq_event_output_direct(sequencer_, &ev) < 0 || snd_seq_drain_output(sequencer_) < 0)
        return MIDIERR_NOTREADY;
    return MMSYSERR_NOERROR;
}

}  // namespace winmm
