#include "childprocess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

// Where the child's standard output goes: a pipe's write end, or the file; -1 on failure.
int openOutput(const std::filesystem::path& outputFile, int pipeEnd)
{
    if (outputFile.empty())
        return pipeEnd;
    return open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
}

}  // namespace

ChildProcess::ChildProcess(std::vector<std::string> argv, const std::filesystem::path& outputFile)
{
    int output[2];
    int execFailure[2];  // closed by a successful exec; carries errno when the exec fails
    if (pipe2(output, O_CLOEXEC) != 0 || pipe2(execFailure, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        return;
    }
    const int target = openOutput(outputFile, output[1]);
    if (target < 0) {
        ADD_FAILURE() << "cannot write " << outputFile << ": " << std::strerror(errno);
        return;
    }
    std::vector<char*> args;
    for (std::string& arg : argv)
        args.push_back(arg.data());
    args.push_back(nullptr);
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
        // Only async-signal-safe calls from here on.
        prctl(PR_SET_PDEATHSIG, SIGKILL);  // dies with the test, even one that crashes
        if (getppid() == parent && dup2(target, STDOUT_FILENO) >= 0 &&
            (outputFile.empty() || dup2(target, STDERR_FILENO) >= 0))
            execvp(args[0], args.data());
        const int error = errno;
        [[maybe_unused]] const ssize_t told = write(execFailure[1], &error, sizeof error);
        _exit(127);
    }
    close(output[1]);
    close(execFailure[1]);
    if (target != output[1])
        close(target);
    int error = errno;  // fork's, when it failed
    const bool failed = pid_ < 0 || read(execFailure[0], &error, sizeof error) == sizeof error;
    close(execFailure[0]);
    if (failed) {
        if (pid_ > 0)
            waitpid(pid_, nullptr, 0);
        pid_ = -1;
        close(output[0]);
        ADD_FAILURE() << "cannot start " << argv[0] << ": " << std::strerror(error);
        return;
    }
    output_ = output[0];
}

ChildProcess::~ChildProcess()
{
    stop();
    if (output_ >= 0)
        close(output_);
}

bool ChildProcess::fill(std::chrono::steady_clock::time_point deadline)
{
    if (output_ < 0 || ended_)
        return false;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd readable{output_, POLLIN, 0};
    const int ready = poll(&readable, 1, static_cast<int>(std::max<long>(left.count(), 0)));
    if (ready < 0 && errno == EINTR)
        return true;
    if (ready <= 0)
        return false;
    char chunk[65536];
    const ssize_t got = read(output_, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR)
        return true;
    if (got <= 0) {
        ended_ = true;
        return false;
    }
    buffer_.append(chunk, static_cast<std::size_t>(got));
    return true;
}

std::optional<std::string> ChildProcess::readLine(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const std::size_t end = buffer_.find('\n', consumed_);
        if (end != std::string::npos) {
            std::string line = buffer_.substr(consumed_, end - consumed_);
            consumed_ = end + 1;
            return line;
        }
        buffer_.erase(0, consumed_);
        consumed_ = 0;
        if (!fill(deadline))
            return std::nullopt;
    }
}

std::string ChildProcess::readAll(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (fill(deadline)) {
    }
    EXPECT_TRUE(ended_) << "the output did not end in time";
    std::string all = buffer_.substr(consumed_);
    buffer_.clear();
    consumed_ = 0;
    return all;
}

bool ChildProcess::running()
{
    if (pid_ <= 0 || waitpid(pid_, nullptr, WNOHANG) == 0)
        return pid_ > 0;
    pid_ = -1;  // ended and reaped
    return false;
}

void ChildProcess::stop()
{
    if (pid_ <= 0)
        return;
    kill(pid_, SIGTERM);
    if (wait(2s) == -1 && pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
}

void ChildProcess::signal(int signalNumber)
{
    if (pid_ > 0)
        kill(pid_, signalNumber);
}

int ChildProcess::wait(std::chrono::milliseconds timeout)
{
    if (pid_ <= 0)
        return -1;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            pid_ = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        if (done < 0 || std::chrono::steady_clock::now() > deadline)
            return -1;
        std::this_thread::sleep_for(5ms);
    }
}

std::string runProgram(std::vector<std::string> argv)
{
    const std::string name = argv.front();
    ChildProcess program(std::move(argv));
    std::string output = program.readAll();
    EXPECT_EQ(program.wait(), 0) << name << " failed; its output:\n" << output;
    return output;
}
