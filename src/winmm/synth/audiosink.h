#pragma once
// Where the synthesizer's audio goes: a sink pulls rendered audio from the engine, from a
// sound server's or a device's thread, or only when asked (the tests' offline sink).

#include <cstdint>

namespace winmm {

class AudioSink {
public:
    virtual ~AudioSink() = default;

    // The rate the sink plays at; the engine renders at this rate while attached to it.
    virtual int sampleRate() const = 0;
    // Whether the sink still takes audio: false for good once its server or device has gone.
    virtual bool playing() const = 0;
    // How often the server or device ran out of audio since the sink opened.
    virtual std::uint64_t underruns() const = 0;
    // Runs on a caller's thread when the engine must wait for a render before it can take
    // more messages. A sink without a thread of its own renders a period here and answers
    // true; the others answer false, and the engine waits for their thread to render.
    virtual bool renderOnWait() { return false; }
    // Runs on a caller's thread before the engine takes a message: a sink that paused its
    // stream while the synthesizer was silent starts it again.
    virtual void wake() {}
};

}  // namespace winmm
