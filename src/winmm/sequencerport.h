#pragma once
// The program's port on the ALSA sequencer: client "MIDI Test" with one output port that other
// clients subscribe to (aconnect, a patchbay). Events go out directly, unqueued, to every
// subscriber, with the bytes as composed.

#include "opening.h"
#include "router.h"

#include <memory>
#include <mutex>
#include <string>

using snd_seq_t = struct _snd_seq;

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
    // Client and port, as aconnect names them ("128:0").
    std::string address() const;

    MMRESULT send(const ShortMessage& message) override;
    MMRESULT setVolume(float left, float right) override;  // not supported
    MMRESULT reset() override;

private:
    SequencerPort(snd_seq_t* sequencer, int port);
    MMRESULT output(const ShortMessage& message);

    std::mutex mutex_;
    snd_seq_t* sequencer_;
    int port_;
};

}  // namespace winmm
