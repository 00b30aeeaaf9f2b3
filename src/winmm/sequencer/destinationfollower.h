#pragma once
// Keeps the program's sequencer port connected to the destinations a person named: each is
// looked for when it is named and again whenever the sequencer announces a client or a port,
// so that a device plugged in late, or unplugged and plugged in again under a new client
// number, gets the messages once it is there. Tells whoever watches of every announcement.

#include "midiports.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using snd_seq_t = struct _snd_seq;
using snd_seq_event_t = struct snd_seq_event;

namespace winmm {

class DestinationFollower {
public:
    // Listens to the sequencer's announcements on a port of its own (hidden from other
    // clients) of sequencer, a client opened for input and output. mutex guards every use of
    // sequencer. Null, with the reason, when the announcements cannot be had.
    static std::unique_ptr<DestinationFollower> start(snd_seq_t* sequencer, int sourcePort, std::mutex& mutex,
                                                      std::string& reason);
    ~DestinationFollower();
    DestinationFollower(const DestinationFollower&) = delete;
    DestinationFollower& operator=(const DestinationFollower&) = delete;

    // With mutex held: follows these instead, connected at once where they are there.
    void follow(std::vector<PortName> names);
    // With mutex held: the destinations followed, each with its port while connected.
    std::vector<ChosenPort> followed() const;
    // Without mutex held: calls changed on the watching thread after each announcement
    // (instead of the function before, which no longer runs once this returns).
    void onAnnouncement(std::function<void()> changed);

private:
    struct Address {
        int client;
        int port;
        bool operator==(const Address&) const = default;
    };
    struct Followed {
        PortName name;
        std::optional<ReceivingPort> connected;
        // Disconnected by someone else while it stayed: not connected again until it goes.
        std::optional<Address> released;
    };

    DestinationFollower(snd_seq_t* sequencer, int sourcePort, int announcePort, std::mutex& mutex, int wake);
    void watch();
    void announce();
    void handle(const snd_seq_event_t& event);
    void connectAvailable();
    void connect(Followed& followed, const std::vector<ReceivingPort>& candidates);
    // A port (or every port of a client, for port -1) has gone, or lost our subscription.
    void lose(int client, int port, bool portRemains);

    snd_seq_t* sequencer_;
    int source_;
    int announcePort_;
    std::mutex& mutex_;
    std::vector<Followed> followed_;
    std::mutex listenerMutex_;  // held while the listener runs or is replaced
    std::function<void()> listener_;
    int wake_;  // an eventfd that ends the watch
    std::thread watcher_;
};

}  // namespace winmm
