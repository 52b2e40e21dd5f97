// The processors this process may run on: its affinity mask (taskset, a container's cpuset), not
// every processor of the machine, which is what std::thread::hardware_concurrency counts.
#pragma once

namespace fractalume::tool {

// At least 1.
int usableProcessorCount();

}  // namespace fractalume::tool
