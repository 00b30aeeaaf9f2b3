// Plays a script of MIDI service calls, one per argument, on the system's devices, and prints
// each call with the code it answered and the time it took:
//   midiplay open volume=0xFFFFFFFF msg=0x00803191 sleep=1.0 msg=0x00003181 reset close
// A script runs to its end whatever the calls answer; the exit code is non-zero only for an
// argument that is not a step.

#include "mmsystem.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

HMIDIOUT handle{};

bool parseWord(const std::string& text, DWORD& word)
{
    char* end = nullptr;
    const unsigned long value = std::strtoul(text.c_str(), &end, 0);
    if (text.empty() || *end != '\0' || value > 0xFFFFFFFFul)
        return false;
    word = static_cast<DWORD>(value);
    return true;
}

// Runs one step; false when the argument is not a step.
bool run(const std::string& step)
{
    const auto equals = step.find('=');
    const std::string name = step.substr(0, equals);
    const std::string value = equals == std::string::npos ? "" : step.substr(equals + 1);
    if (name == "sleep") {
        char* end = nullptr;
        const double seconds = std::strtod(value.c_str(), &end);
        if (value.empty() || *end != '\0' || seconds < 0)
            return false;
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        return true;
    }
    DWORD word = 0;
    const bool needsWord = name == "volume" || name == "msg";
    if (needsWord != (equals != std::string::npos) || (needsWord && !parseWord(value, word)))
        return false;

    const auto start = Clock::now();
    MMRESULT result;
    if (name == "open")
        result = midiOutOpen(&handle, MIDI_MAPPER, 0, 0, CALLBACK_NULL);
    else if (name == "volume")
        result = midiOutSetVolume(handle, word);
    else if (name == "msg")
        result = midiOutShortMsg(handle, word);
    else if (name == "reset")
        result = midiOutReset(handle);
    else if (name == "close")
        result = midiOutClose(handle);
    else
        return false;
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    std::printf("%s %u %.1f ms\n", step.c_str(), result, ms);
    std::fflush(stdout);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (!run(argv[i])) {
            std::fprintf(stderr, "midiplay: not a step: %s\n", argv[i]);
            return 2;
        }
    }
    return 0;
}
