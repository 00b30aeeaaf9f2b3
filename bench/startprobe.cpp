// Starts a program on the X server of $DISPLAY and prints, on one line, the milliseconds
// until its first top-level window is mapped and its resident memory (KiB) after it has then
// idled for a while. The program is ended afterwards. With --snapshot, the program's memory
// map at that moment is copied to DIR/smaps, and DIR/stacks lists each of its threads by id,
// name and stack pointer (from /proc/PID/task/TID/syscall), for bench/memory_account.
//
//   startprobe [--snapshot DIR] IDLE_MS PROGRAM [ARG...]

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

long residentKiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

// The stack pointer of a thread blocked in a system call: the second last field of its syscall
// file. Empty for a running thread, whose file says only "running".
std::string stackPointer(const std::filesystem::path& task)
{
    std::ifstream file(task / "syscall");
    std::vector<std::string> fields;
    for (std::string field; file >> field;)
        fields.push_back(field);
    return fields.size() >= 3 ? fields[fields.size() - 2] : std::string();
}

bool snapshot(pid_t pid, const std::filesystem::path& folder)
{
    const std::filesystem::path process = "/proc/" + std::to_string(pid);
    std::ifstream smaps(process / "smaps");
    std::ofstream copy(folder / "smaps");
    copy << smaps.rdbuf();
    std::ofstream stacks(folder / "stacks");
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(process / "task", error)) {
        std::string name;
        std::getline(std::ifstream(task.path() / "comm"), name);
        std::replace(name.begin(), name.end(), ' ', '_');
        stacks << task.path().filename().string() << ' ' << name << ' ' << stackPointer(task.path()) << '\n';
    }
    return !error && smaps && copy && stacks;
}

// Waits for a MapNotify of a child of the root window, or for the program to end.
bool awaitTopLevelMap(xcb_connection_t* connection, pid_t child)
{
    while (true) {
        xcb_generic_event_t* event = xcb_poll_for_event(connection);
        if (event == nullptr) {
            if (xcb_connection_has_error(connection) || waitpid(child, nullptr, WNOHANG) == child)
                return false;
            std::this_thread::sleep_for(std::chrono::microseconds(100));
            continue;
        }
        const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
        std::free(event);
        if (mapped)
            return true;
    }
}

}  // namespace

int main(int argc, char* argv[])
{
    const char* snapshotFolder = nullptr;
    if (argc >= 3 && std::string(argv[1]) == "--snapshot") {
        snapshotFolder = argv[2];
        argc -= 2;
        argv += 2;
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: startprobe [--snapshot DIR] IDLE_MS PROGRAM [ARG...]\n");
        return 2;
    }
    const int idleMs = std::atoi(argv[1]);
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "startprobe: no X server\n");
        return 1;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_void_cookie_t cookie = xcb_change_window_attributes_checked(connection, screen->root, XCB_CW_EVENT_MASK, &mask);
    if (xcb_generic_error_t* error = xcb_request_check(connection, cookie)) {
        std::fprintf(stderr, "startprobe: cannot watch the root window (error %d)\n", error->error_code);
        std::free(error);
        return 1;
    }

    const auto start = Clock::now();
    const pid_t child = fork();
    if (child < 0) {
        std::perror("startprobe: fork");
        return 1;
    }
    if (child == 0) {
        execvp(argv[2], argv + 2);
        std::perror("startprobe: exec");
        _exit(127);
    }
    const bool mapped = awaitTopLevelMap(connection, child);
    const double mappedMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    long rss = -1;
    bool snapshotTaken = snapshotFolder == nullptr;
    if (mapped) {
        std::this_thread::sleep_for(std::chrono::milliseconds(idleMs));
        rss = residentKiB(child);
        snapshotTaken = snapshotTaken || snapshot(child, snapshotFolder);
    }
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    xcb_disconnect(connection);
    if (mapped && !snapshotTaken) {
        std::fprintf(stderr, "startprobe: cannot copy the memory map of %s to %s\n", argv[2], snapshotFolder);
        return 1;
    }
    if (!mapped || rss < 0) {
        std::fprintf(stderr, "startprobe: %s never mapped a window\n", argv[2]);
        return 1;
    }
    std::printf("%.2f %ld\n", mappedMs, rss);
    return 0;
}
