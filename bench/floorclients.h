#pragma once
// Each sound server's minimal client, the floor of call-to-sound on that server: a stream with
// the smallest buffer the server grants, rendering on the server's own terms (pa_simple's
// blocking writes, a pw_stream on PipeWire's real-time thread at a 64-frame quantum, a JACK
// process callback), silent until asked for sound and then at once loud.

#include <atomic>
#include <memory>
#include <string>
#include <string_view>

class FloorClient {
public:
    virtual ~FloorClient() = default;
    // From the next sample the client writes on.
    void sound(bool on) { on_ = on; }

protected:
    // Fills frames of interleaved audio (channels per frame): a square wave of about 1 kHz at
    // half scale while sounding, silence otherwise.
    void fill(float* out, int frames, int channels, int rate);

private:
    std::atomic<bool> on_ = false;
    long phase_ = 0;
};

// The minimal client of server ("pulseaudio", "pipewire" or "jack"), playing silence; null,
// with the reason in why, when it does not start.
std::unique_ptr<FloorClient> openFloorClient(std::string_view server, std::string& why);
