// Counts the heap allocations that the calling thread makes while a counting scope is open, and
// says whose code asked for each one. The benchmark executable replaces malloc, calloc,
// realloc, the aligned allocators and every operator new, so a plugin loaded into it allocates
// through these too. Other threads (llvmpipe's rasteriser workers) are not counted.
//
// Attribution: for each allocation the call stack is walked and the first frame outside the
// allocator layer (this executable, libc, the C++ runtime, the unwinder) names the library
// that asked: the plugin, the GL driver stack, or something else.
#pragma once

#include <cstddef>
#include <string>

namespace fractalume::bench {

struct AllocationTally {
    std::size_t total = 0;
    std::size_t fromPlugin = 0;
    std::size_t fromDriver = 0;  // libGL, GLX, the Mesa driver, LLVM, X11/xcb
    std::size_t fromOther = 0;   // no frame outside the allocator layer, or unknown library
    std::size_t bytes = 0;
};

// The plugin's code lies in the shared object that contains this address (e.g. its plugMain).
void setPluginAddress(const void* addressInPlugin);

// Opens a counting scope on this thread. Scopes do not nest.
void beginCountingAllocations();
// Closes it and returns what was counted since beginCountingAllocations.
AllocationTally endCountingAllocations();

// Library names of the allocating frames seen in the last closed scope, most frequent first,
// for a reader who wants to know where a driver allocation came from.
std::string describeLastAllocationSites(std::size_t maxEntries);

}  // namespace fractalume::bench
