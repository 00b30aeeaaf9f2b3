#include "pulseserver.h"

#include <chrono>
#include <cstdlib>
#include <thread>

using namespace std::chrono_literals;

PulseServer::PulseServer()
{
    char pattern[] = "/tmp/miditest-pulse-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        return;
    folder_ = pattern;
    const auto socket = folder_ / "native";
    address_ = "unix:" + socket.string();
    // The daemon and its clients keep their runtime files and cookies in the folder.
    setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
    setenv("HOME", folder_.c_str(), 1);
    setenv("PULSE_SERVER", address_.c_str(), 1);
    daemon_ = std::make_unique<ChildProcess>(std::vector<std::string>{MIDITEST_PULSEAUDIO_SERVER, socket.string()},
                                             folder_ / "daemon.log");
    const std::string probe = "pactl --server=" + address_ + " info >/dev/null 2>&1";
    for (int i = 0; i < 100 && !ready_; ++i) {
        std::this_thread::sleep_for(50ms);
        ready_ = daemon_->running() && std::system(probe.c_str()) == 0;
    }
}

PulseServer::~PulseServer()
{
    daemon_.reset();
    unsetenv("PULSE_SERVER");
    if (!folder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
}
