/*
 * Counts the processors in the affinity mask, or asks the standard library if reading it fails.
 */
#include "tools/fractalume/system/ProcessorCount.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace fractalume::tool {

int usableProcessorCount() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        return std::max(1, CPU_COUNT(&allowed));
    // hardware_concurrency may return 0 when the count is unknown.
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

}  // namespace fractalume::tool
