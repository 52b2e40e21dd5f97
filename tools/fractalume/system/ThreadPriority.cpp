#include "tools/fractalume/system/ThreadPriority.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>

namespace fractalume::tool {

// Both are best effort: where a policy is refused, the encoder keeps its normal priority.
void runCurrentThreadWhenIdle() {
    sched_param parameters{};
    parameters.sched_priority = 0;
    pthread_setschedparam(pthread_self(), SCHED_IDLE, &parameters);
}

void lowerProcessPriority(pid_t process) {
    setpriority(PRIO_PROCESS, static_cast<id_t>(process), 19);
}

}  // namespace fractalume::tool
