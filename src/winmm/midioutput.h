#pragma once
// The interface every output of the mapper offers: what one open handle can ask of it; and an
// output that reaches only those who subscribed to it.

#include "mmsystem.h"
#include "shortmessage.h"

namespace winmm {

class MidiOutput {
public:
    virtual ~MidiOutput() = default;
    virtual MMRESULT send(const ShortMessage& message) = 0;
    // left and right: 0 (silent) to 1 (full).
    virtual MMRESULT setVolume(float left, float right) = 0;
    // Every sounding note off on all 16 channels, sustain pedal released.
    virtual MMRESULT reset() = 0;
};

class SubscribableOutput : public MidiOutput {
public:
    virtual bool hasSubscribers() = 0;
    // How many receive the messages now: for the debug log.
    virtual int subscriberCount() = 0;
};

}  // namespace winmm
