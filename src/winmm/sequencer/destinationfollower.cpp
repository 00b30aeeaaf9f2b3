#include "destinationfollower.h"

#include "commalist.h"
#include "debuglog.h"
#include "kernelsequencer.h"
#include "portnames.h"

#include <alsa/asoundlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace winmm {
namespace {

std::string quoted(const PortName& name)
{
    return "'" + name.text + "'";
}

std::string describeAll(const std::vector<ReceivingPort>& ports, std::size_t from)
{
    std::string list;
    for (std::size_t i = from; i < ports.size(); ++i)
        appendListed(list, describePort(ports[i]));
    return list;
}

bool portExists(snd_seq_t* sequencer, const snd_seq_addr_t& address)
{
    snd_seq_port_info_t* info = nullptr;
    snd_seq_port_info_alloca(&info);
    return snd_seq_get_any_port_info(sequencer, address.client, address.port, info) >= 0;
}

}  // namespace

std::unique_ptr<DestinationFollower> DestinationFollower::start(snd_seq_t* sequencer, int sourcePort, std::mutex& mutex,
                                                                std::string& reason)
{
    const int announcePort = snd_seq_create_simple_port(
        sequencer, "announcements", SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_NO_EXPORT, SND_SEQ_PORT_TYPE_APPLICATION);
    if (announcePort < 0) {
        reason = std::string("snd_seq_create_simple_port: ") + snd_strerror(announcePort);
        return nullptr;
    }
    if (const int error =
            snd_seq_connect_from(sequencer, announcePort, SND_SEQ_CLIENT_SYSTEM, SND_SEQ_PORT_SYSTEM_ANNOUNCE);
        error < 0) {
        snd_seq_delete_simple_port(sequencer, announcePort);
        reason = std::string("cannot follow the sequencer's announcements: ") + snd_strerror(error);
        return nullptr;
    }
    const int wake = eventfd(0, EFD_CLOEXEC);
    if (wake < 0) {
        snd_seq_delete_simple_port(sequencer, announcePort);
        reason = std::string("eventfd: ") + std::strerror(errno);
        return nullptr;
    }
    return std::unique_ptr<DestinationFollower>(
        new DestinationFollower(sequencer, sourcePort, announcePort, mutex, wake));
}

DestinationFollower::DestinationFollower(snd_seq_t* sequencer, int sourcePort, int announcePort, std::mutex& mutex,
                                         int wake)
    : sequencer_(sequencer), source_(sourcePort), announcePort_(announcePort), mutex_(mutex), wake_(wake),
      watcher_([this] { watch(); })
{
}

DestinationFollower::~DestinationFollower()
{
    const std::uint64_t stop = 1;
    if (write(wake_, &stop, sizeof stop) == sizeof stop)
        watcher_.join();
    else
        watcher_.detach();  // cannot happen with an eventfd; never wait for a thread told nothing
    close(wake_);
    std::lock_guard lock(mutex_);
    snd_seq_delete_simple_port(sequencer_, announcePort_);
}

void DestinationFollower::follow(std::vector<PortName> names)
{
    std::vector<ReceivingPort> previous;
    for (Followed& followed : followed_) {
        if (followed.connected)
            previous.push_back(*followed.connected);
    }
    followed_.clear();
    for (PortName& name : names)
        followed_.push_back({std::move(name), std::nullopt, std::nullopt});
    connectAvailable();  // a port connected already stays connected
    for (const ReceivingPort& port : previous) {
        const bool kept = std::any_of(followed_.begin(), followed_.end(), [&](const Followed& f) {
            return f.connected && f.connected->client == port.client && f.connected->port == port.port;
        });
        if (kept)
            continue;
        // Fails only when the port went or another program removed the connection already.
        if (const int error = snd_seq_disconnect_to(sequencer_, source_, port.client, port.port); error < 0)
            debugLine("sequencer: cannot disconnect " + describePort(port) + ": " + snd_strerror(error));
    }
    for (const Followed& followed : followed_) {
        if (!followed.connected)
            debugLine("sequencer: " + quoted(followed.name) + " is not there: connected once it appears");
    }
}

std::vector<ChosenPort> DestinationFollower::followed() const
{
    std::vector<ChosenPort> chosen;
    for (const Followed& followed : followed_)
        chosen.push_back({followed.name, followed.connected});
    return chosen;
}

void DestinationFollower::onAnnouncement(std::function<void()> changed)
{
    std::lock_guard lock(listenerMutex_);
    listener_ = std::move(changed);
}

void DestinationFollower::announce()
{
    std::lock_guard lock(listenerMutex_);
    if (listener_)
        listener_();
}

void DestinationFollower::watch()
{
    std::vector<pollfd> descriptors(1 + static_cast<std::size_t>(snd_seq_poll_descriptors_count(sequencer_, POLLIN)));
    descriptors[0] = {wake_, POLLIN, 0};
    const int count = snd_seq_poll_descriptors(sequencer_, descriptors.data() + 1,
                                               static_cast<unsigned int>(descriptors.size() - 1), POLLIN);
    descriptors.resize(1 + static_cast<std::size_t>(std::max(count, 0)));
    for (;;) {
        if (poll(descriptors.data(), descriptors.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            debugLine(std::string("sequencer: stops following its destinations: poll: ") + std::strerror(errno));
            return;
        }
        if (descriptors[0].revents != 0)
            return;
        {
            std::lock_guard lock(mutex_);
            do {
                snd_seq_event_t* event = nullptr;
                const int read = snd_seq_event_input(sequencer_, &event);
                if (read == -ENOSPC) {  // announcements were lost: look at what is there now
                    connectAvailable();
                    continue;
                }
                if (read < 0 || event == nullptr)
                    break;
                handle(*event);
            } while (snd_seq_event_input_pending(sequencer_, 0) > 0);
        }
        announce();
    }
}

void DestinationFollower::handle(const snd_seq_event_t& event)
{
    switch (event.type) {
    case SND_SEQ_EVENT_CLIENT_START:
    case SND_SEQ_EVENT_CLIENT_CHANGE:
    case SND_SEQ_EVENT_PORT_START:
    case SND_SEQ_EVENT_PORT_CHANGE:
        connectAvailable();
        break;
    case SND_SEQ_EVENT_CLIENT_EXIT:
        lose(event.data.addr.client, -1, false);
        connectAvailable();
        break;
    case SND_SEQ_EVENT_PORT_EXIT:
        lose(event.data.addr.client, event.data.addr.port, false);
        connectAvailable();
        break;
    case SND_SEQ_EVENT_PORT_UNSUBSCRIBED:
        if (event.data.connect.sender.client == snd_seq_client_id(sequencer_) &&
            event.data.connect.sender.port == source_)
            lose(event.data.connect.dest.client, event.data.connect.dest.port,
                 portExists(sequencer_, event.data.connect.dest));
        break;
    default:
        break;
    }
}

void DestinationFollower::connectAvailable()
{
    const bool waiting =
        std::any_of(followed_.begin(), followed_.end(), [](const Followed& f) { return !f.connected; });
    if (!waiting)
        return;
    const std::vector<ReceivingPort> ports = receivingPorts(sequencer_);
    for (Followed& followed : followed_) {
        if (followed.connected)
            continue;
        std::vector<ReceivingPort> candidates = portsMatching(followed.name, ports);
        std::erase_if(candidates, [&](const ReceivingPort& port) {
            return followed.released == Address{port.client, port.port};
        });
        if (!candidates.empty())
            connect(followed, candidates);
    }
}

void DestinationFollower::connect(Followed& followed, const std::vector<ReceivingPort>& candidates)
{
    const ReceivingPort& chosen = candidates.front();
    const int error = snd_seq_connect_to(sequencer_, source_, chosen.client, chosen.port);
    if (error < 0 && error != -EBUSY) {  // EBUSY: connected already, for another name or by someone else
        debugLine("sequencer: cannot connect to " + describePort(chosen) + " for " + quoted(followed.name) + ": " +
                  snd_strerror(error));
        return;
    }
    followed.connected = chosen;
    std::string line = "sequencer: connected to " + describePort(chosen) + " for " + quoted(followed.name);
    if (candidates.size() > 1)
        line += "; it also matches " + describeAll(candidates, 1);
    debugLine(line);
}

void DestinationFollower::lose(int client, int port, bool portRemains)
{
    for (Followed& followed : followed_) {
        if (followed.released && followed.released->client == client && (port < 0 || followed.released->port == port))
            followed.released.reset();
        if (!followed.connected || followed.connected->client != client ||
            (port >= 0 && followed.connected->port != port))
            continue;
        debugLine("sequencer: lost " + describePort(*followed.connected) + " for " + quoted(followed.name) +
                  (portRemains ? ": disconnected by another program" : ": it has gone"));
        if (portRemains)
            followed.released = Address{followed.connected->client, followed.connected->port};
        followed.connected.reset();
    }
}

}  // namespace winmm
