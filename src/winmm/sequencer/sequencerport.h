#pragma once
// The program's port on the ALSA sequencer: client "MIDI Test" with one output port that other
// clients subscribe to (aconnect, a patchbay), and that the service connects to the
// destinations a person named. Events go out directly, unqueued, to every subscriber, with
// the bytes as composed.

#include "destinationfollower.h"
#include "midioutput.h"
#include "opening.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

using snd_seq_t = struct _snd_seq;
using snd_seq_addr_t = struct snd_seq_addr;

namespace winmm {

class SequencerPort final : public SubscribableOutput {
public:
    // The port, or why there is none: where the system has no sequencer (snd_seq_open fails
    // on machines without /dev/snd/seq) that is no error.
    static Opening<SequencerPort> open();
    ~SequencerPort() override;
    SequencerPort(const SequencerPort&) = delete;
    SequencerPort& operator=(const SequencerPort&) = delete;

    bool hasSubscribers() override;
    int subscriberCount() override;
    // Client and port, as aconnect names them ("128:0").
    std::string address() const;
    // Connects the port to these destinations whenever they exist, instead of the ones
    // followed before.
    void follow(std::vector<PortName> names);
    // The destinations followed, each with its port while connected.
    std::vector<ChosenPort> followed();
    // The ports subscribed to this one: those that receive its messages.
    std::vector<ReceivingPort> receivers();
    // The ports it could be connected to.
    std::vector<ReceivingPort> receivingPorts();
    // Calls changed on the sequencer's watching thread whenever a client, a port or a
    // subscription comes or goes, instead of the function before.
    void onChange(std::function<void()> changed);

    MMRESULT send(const ShortMessage& message) override;
    MMRESULT setVolume(float left, float right) override;  // not supported
    MMRESULT reset() override;

private:
    SequencerPort(snd_seq_t* sequencer, int port);
    MMRESULT output(const ShortMessage& message);
    // With the lock held: the address of the subscriber at this index, none past the last.
    std::optional<snd_seq_addr_t> subscriber(int index);
    // With the lock held: whether the announcements are followed, started when first needed.
    bool followingAnnouncements();

    std::mutex mutex_;  // every use of sequencer_
    snd_seq_t* sequencer_;
    int port_;
    std::unique_ptr<DestinationFollower> follower_;  // from the first destination named or watcher on
};

}  // namespace winmm
