#include "streamsupport.h"

#include <pthread.h>
#include <sched.h>

namespace winmm {

void raiseToRealtimePriority()
{
    sched_param parameters{};
    parameters.sched_priority = 50;
    pthread_setschedparam(pthread_self(), SCHED_FIFO, &parameters);  // not allowed: stays as it is
}

}  // namespace winmm
