#pragma once
// A PulseAudio daemon of the test's own, with one null sink, in a temporary folder, started as
// the test scripts start theirs (tests/harness/pulseaudio-server). The daemon ends with the
// object, and with the test process if that dies first.

#include "childprocess.h"

#include <filesystem>
#include <memory>
#include <string>

class PulseServer {
public:
    static constexpr const char* sinkName = "miditest";

    PulseServer();
    ~PulseServer();

    // Whether the daemon answers on its socket; it gets a few seconds to start.
    bool ready() const { return ready_; }
    const std::string& address() const { return address_; }  // the PULSE_SERVER value
    const std::filesystem::path& folder() const { return folder_; }

private:
    std::filesystem::path folder_;
    std::string address_;
    std::unique_ptr<ChildProcess> daemon_;
    bool ready_ = false;
};
