#pragma once
// A program the tests run beside the service (aseqdump, aconnect, arecord, a sound server):
// its standard output read as it comes or written to a file, and the process stopped by its
// pid, at the latest when the object goes or the test process dies, so that no test leaves
// one running.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

using namespace std::chrono_literals;

class ChildProcess {
public:
    // Starts argv[0] (looked up in PATH); the test fails when it does not start. With an
    // output file, its standard output and error go there instead of to readLine and readAll.
    explicit ChildProcess(std::vector<std::string> argv, const std::filesystem::path& outputFile = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    bool started() const { return pid_ > 0; }

    // The next line of output without its newline; nothing when none comes within timeout or
    // the output has ended.
    std::optional<std::string> readLine(std::chrono::milliseconds timeout = 20s);
    // Everything up to the end of its output, within timeout.
    std::string readAll(std::chrono::milliseconds timeout = 20s);

    bool running();
    void signal(int signalNumber);
    // Ends it: SIGTERM, and SIGKILL when it has not ended two seconds later.
    void stop();
    // Exit code, or 128 + the signal that ended it; -1 when it is still running after timeout.
    int wait(std::chrono::milliseconds timeout = 20s);

private:
    // Reads what is there within timeout; false at the end of the output or at timeout.
    bool fill(std::chrono::steady_clock::time_point deadline);

    pid_t pid_ = -1;
    int output_ = -1;
    bool ended_ = false;
    std::string buffer_;
    std::size_t consumed_ = 0;  // of buffer_, already returned
};

// Runs a program to its end and returns its output; the test fails when it fails.
std::string runProgram(std::vector<std::string> argv);
