/*
 * Makes a pthread mutex that lends its holder the priority of a waiting thread, behind the three
 * calls std::unique_lock needs. Failing to make or lock it throws.
 */
#include "realtimemutex.h"

#include <system_error>

namespace winmm {

RealtimeMutex::RealtimeMutex()
{
    pthread_mutexattr_t attributes;
    int error = pthread_mutexattr_init(&attributes);
    if (error != 0)
        throw std::system_error(error, std::generic_category(), "pthread_mutexattr_init");
    // Where the system has no priority inheritance the mutex is an ordinary one.
    pthread_mutexattr_setprotocol(&attributes, PTHREAD_PRIO_INHERIT);
    error = pthread_mutex_init(&mutex_, &attributes);
    // The mutex no longer needs the attributes once initialized, so they go before the error is
    // looked at, on both paths.
    pthread_mutexattr_destroy(&attributes);
    if (error != 0)
        throw std::system_error(error, std::generic_category(), "pthread_mutex_init");
}

RealtimeMutex::~RealtimeMutex()
{
    pthread_mutex_destroy(&mutex_);
}

void RealtimeMutex::lock()
{
    if (const int error = pthread_mutex_lock(&mutex_); error != 0)
        throw std::system_error(error, std::generic_category(), "pthread_mutex_lock");
}

bool RealtimeMutex::try_lock()
{
    // Does not throw: a busy mutex and any other error both give false.
    return pthread_mutex_trylock(&mutex_) == 0;
}

void RealtimeMutex::unlock()
{
    pthread_mutex_unlock(&mutex_);
}

}  // namespace winmm
