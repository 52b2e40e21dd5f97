/*
 * Puts counting versions of the malloc family and operator new in front of glibc's allocator and
 * works out which loaded library asked for memory. While a scope is open, the replacements report
 * to noteAllocation, which stores raw call stacks in a fixed array. Library names are looked up
 * only after the scope closes, because that work allocates. The flags are per thread, but counters
 * and records are shared without locks, so only one thread may count at a time.
 */
#include "bench/AllocationCounter.h"

#include <dlfcn.h>
#include <execinfo.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <vector>

// glibc's own allocator, which the replacements below count calls into; the names are glibc's.
// NOLINTBEGIN(bugprone-reserved-identifier)
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void* __libc_valloc(std::size_t size);
void* __libc_pvalloc(std::size_t size);
}
// NOLINTEND(bugprone-reserved-identifier)

namespace fractalume::bench {
namespace {

constexpr int kStackDepth = 24;
// Allocations past this limit still count: if 5000 reach the store in one scope, 904 have no stack
// and end up in fromOther.
constexpr std::size_t kMaxRecords = 4096;

struct AllocationRecord {
    void* frames[kStackDepth];
    int depth;
};

// Fixed storage: the hook must not allocate while it records.
AllocationRecord gRecords[kMaxRecords];
std::size_t gRecordCount = 0;
std::size_t gTotal = 0;
std::size_t gBytes = 0;
std::size_t gUnrecorded = 0;
const void* gPluginBase = nullptr;
std::vector<std::pair<std::string, std::size_t>> gLastSites;

thread_local bool tCounting = false;
thread_local bool tInHook = false;

void noteAllocation(std::size_t size) {
    if (!tCounting)
        return;
    ++gTotal;
    gBytes += size;
    // An allocation made by the stack walk itself, or one past the record store, is counted
    // but cannot be attributed.
    if (tInHook || gRecordCount == kMaxRecords) {
        ++gUnrecorded;
        return;
    }
    tInHook = true;
    AllocationRecord& record = gRecords[gRecordCount++];
    record.depth = backtrace(record.frames, kStackDepth);
    tInHook = false;
}

void anchorInThisExecutable() {}

// Returns the load base of the module holding the address. On failure it returns null and leaves
// fileName untouched. The name is the loader's own string, not a copy.
const void* baseOf(const void* address, const char** fileName) {
    Dl_info info{};
    if (dladdr(address, &info) == 0)
        return nullptr;
    if (fileName != nullptr)
        *fileName = info.dli_fname;
    return info.dli_fbase;
}

bool contains(const char* text, const char* part) {
    return text != nullptr && std::strstr(text, part) != nullptr;
}

// The executable is recognised by load base, the libraries by part of their path. An allocation
// made by benchmark code alone therefore finds no owner.
bool isAllocatorLayer(const void* base, const char* name, const void* executableBase) {
    return base == executableBase || contains(name, "libc.so") || contains(name, "libstdc++") ||
           contains(name, "libgcc_s") || contains(name, "ld-linux");
}

// Matches anywhere in the path, so one entry covers relatives: libGL also catches libGLX.so.0.
bool isDriverStack(const char* name) {
    static const char* const kParts[] = {"libGL",   "libglapi",  "libgallium", "_dri.so",   "libLLVM", "libX11",
                                         "libxcb",  "libdrm",    "libexpat",   "libz.so",   "libzstd", "libxshmfence",
                                         "libXext", "libXfixes", "libXxf86vm", "libX11-xcb"};
    for (const char* part : kParts) {
        if (contains(name, part))
            return true;
    }
    return false;
}

// Forces the unwinder to load now: its first use dlopens libgcc_s, which allocates.
[[maybe_unused]] const bool gUnwinderReady = [] {
    void* frames[4];
    return backtrace(frames, 4) > 0;
}();

}  // namespace

void setPluginAddress(const void* addressInPlugin) {
    // A failed lookup leaves this null. No owner can then match, since frames without a base are
    // skipped.
    gPluginBase = baseOf(addressInPlugin, nullptr);
}

void beginCountingAllocations() {
    gRecordCount = 0;
    gTotal = 0;
    gBytes = 0;
    gUnrecorded = 0;
    tCounting = true;
}

AllocationTally endCountingAllocations() {
    // Must come first: the map and strings below allocate, and would otherwise add records to the
    // array being read.
    tCounting = false;
    AllocationTally tally;
    tally.total = gTotal;
    tally.bytes = gBytes;
    // Starting from the allocations without a stack makes plugin, driver and other add up to
    // total. These appear in no site entry.
    tally.fromOther = gUnrecorded;

    const void* executableBase = baseOf(reinterpret_cast<const void*>(&anchorInThisExecutable), nullptr);
    std::map<std::string, std::size_t> sites;
    for (std::size_t i = 0; i < gRecordCount; ++i) {
        const AllocationRecord& record = gRecords[i];
        const char* owner = nullptr;
        const void* ownerBase = nullptr;
        // Walks outwards from the innermost call; frame 0 is the hook itself. For hook, malloc,
        // operator new, libstdc++, plugin, the first four are passed over and the plugin becomes
        // the owner.
        for (int f = 1; f < record.depth; ++f) {
            const char* name = nullptr;
            const void* base = baseOf(record.frames[f], &name);
            if (base == nullptr || isAllocatorLayer(base, name, executableBase))
                continue;
            owner = name;
            ownerBase = base;
            break;
        }
        // The plugin's base is tested before the driver names, so a plugin whose path contains one
        // of those parts still counts as the plugin.
        if (owner == nullptr) {
            ++tally.fromOther;
            ++sites["(allocator layer only)"];
        } else if (ownerBase == gPluginBase) {
            ++tally.fromPlugin;
            ++sites[owner];
        } else if (isDriverStack(owner)) {
            ++tally.fromDriver;
            ++sites[owner];
        } else {
            ++tally.fromOther;
            ++sites[owner];
        }
    }
    gLastSites.assign(sites.begin(), sites.end());
    std::sort(gLastSites.begin(), gLastSites.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    return tally;
}

// Cuts each path to its file name: /usr/lib/libGL.so.1 seen 12 times reads "libGL.so.1 x12". A
// name without a slash is kept whole.
std::string describeLastAllocationSites(std::size_t maxEntries) {
    std::string text;
    for (std::size_t i = 0; i < gLastSites.size() && i < maxEntries; ++i) {
        const std::string& path = gLastSites[i].first;
        const std::size_t slash = path.rfind('/');
        if (!text.empty())
            text += ", ";
        text +=
            (slash == std::string::npos ? path : path.substr(slash + 1)) + " x" + std::to_string(gLastSites[i].second);
    }
    return text;
}

}  // namespace fractalume::bench

using fractalume::bench::noteAllocation;

// The replaced allocator. Everything ends in glibc's own entry points, so memory from either
// side can be released with free.
extern "C" {

// Noted before the call, here and in the replacements below, so a request that glibc refuses is
// counted too.
void* malloc(std::size_t size) {
    noteAllocation(size);
    return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) {
    noteAllocation(count * size);
    return __libc_calloc(count, size);
}

// Counts the full new size: growing a block from 100 to 150 bytes adds 150 to the byte count, not
// 50.
void* realloc(void* pointer, std::size_t size) {
    noteAllocation(size);
    return __libc_realloc(pointer, size);
}

void* reallocarray(void* pointer, std::size_t count, std::size_t size) {
    std::size_t bytes = 0;
    // A product that does not fit returns uncounted and leaves the old block alone. Otherwise
    // realloc does the counting, so noting it here would count it twice.
    if (__builtin_mul_overflow(count, size, &bytes)) {
        errno = ENOMEM;
        return nullptr;
    }
    return realloc(pointer, bytes);
}

void* memalign(std::size_t alignment, std::size_t size) {
    noteAllocation(size);
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) {
    noteAllocation(size);
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** result, std::size_t alignment, std::size_t size) {
    // A power of two shares no bit with the number below it: 16 & 15 is 0, but 24 & 23 is 16, so
    // 24 is refused.
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    noteAllocation(size);
    void* pointer = __libc_memalign(alignment, size);
    if (pointer == nullptr)
        return ENOMEM;
    *result = pointer;
    return 0;
}

void* valloc(std::size_t size) {
    noteAllocation(size);
    return __libc_valloc(size);
}

void* pvalloc(std::size_t size) {
    noteAllocation(size);
    return __libc_pvalloc(size);
}

}  // extern "C"

namespace {
// After a failed malloc the installed handler runs and the request is retried, until it succeeds,
// no handler is left or the handler throws. Each try is counted. Size 0 becomes 1 because
// malloc(0) may return null, which would look like a failure.
void* allocateOrThrow(std::size_t size) {
    for (;;) {
        if (void* pointer = std::malloc(size == 0 ? 1 : size))
            return pointer;
        std::new_handler handler = std::get_new_handler();
        if (handler == nullptr)
            throw std::bad_alloc();
        handler();
    }
}

void* allocateAlignedOrThrow(std::size_t size, std::align_val_t alignment) {
    for (;;) {
        if (void* pointer = memalign(static_cast<std::size_t>(alignment), size == 0 ? 1 : size))
            return pointer;
        std::new_handler handler = std::get_new_handler();
        if (handler == nullptr)
            throw std::bad_alloc();
        handler();
    }
}
}  // namespace

void* operator new(std::size_t size) {
    return allocateOrThrow(size);
}
void* operator new[](std::size_t size) {
    return allocateOrThrow(size);
}
// Also catches what the new-handler throws, since an exception leaving a noexcept function ends
// the program.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocateOrThrow(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocateOrThrow(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return allocateAlignedOrThrow(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return allocateAlignedOrThrow(size, alignment);
}

// free is not replaced, so releases are not counted. The forms below ignore size and alignment,
// which free does not need.
void operator delete(void* pointer) noexcept {
    std::free(pointer);
}
void operator delete[](void* pointer) noexcept {
    std::free(pointer);
}
void operator delete(void* pointer, std::size_t) noexcept {
    std::free(pointer);
}
void operator delete[](void* pointer, std::size_t) noexcept {
    std::free(pointer);
}
void operator delete(void* pointer, std::align_val_t) noexcept {
    std::free(pointer);
}
void operator delete[](void* pointer, std::align_val_t) noexcept {
    std::free(pointer);
}
void operator delete(void* pointer, std::size_t, std::align_val_t) noexcept {
    std::free(pointer);
}
void operator delete[](void* pointer, std::size_t, std::align_val_t) noexcept {
    std::free(pointer);
}
