#pragma once
// A mutex with priority inheritance: while a real-time thread waits for it, the thread that
// holds it runs at that priority. A caller preempted on a busy machine while it holds the
// synthesizer then cannot make the audio thread miss its deadline.

#include <pthread.h>

#include <mutex>

namespace winmm {

class RealtimeMutex {
public:
    RealtimeMutex();
    ~RealtimeMutex();
    RealtimeMutex(const RealtimeMutex&) = delete;
    RealtimeMutex& operator=(const RealtimeMutex&) = delete;

    // As std::mutex; lock throws std::system_error when the system refuses.
    void lock();
    bool try_lock();
    void unlock();

private:
    pthread_mutex_t mutex_;
};

// The synthesizer engine's lock, held by callers and by the sinks that render.
using EngineLock = std::unique_lock<RealtimeMutex>;

}  // namespace winmm
