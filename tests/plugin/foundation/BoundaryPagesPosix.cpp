#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#include "tests/plugin/foundation/BoundaryPages.h"

namespace fractalume::foundation {

namespace {
constexpr std::uintptr_t kFourGiB = std::uintptr_t{1} << 32;
}

BoundaryPages::BoundaryPages() : page_(static_cast<std::size_t>(sysconf(_SC_PAGESIZE))) {
    // Twice 4 GiB of inaccessible address space (no memory behind it) holds a boundary with a
    // page to spare on either side.
    const std::size_t size = 2 * kFourGiB;
    void* reserved = mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (reserved == MAP_FAILED)
        return;
    const auto start = reinterpret_cast<std::uintptr_t>(reserved);
    char* const boundary = static_cast<char*>(reserved) + (((start + page_ + kFourGiB - 1) & ~(kFourGiB - 1)) - start);
    if (mprotect(boundary - page_, 2 * page_, PROT_READ | PROT_WRITE) != 0) {
        munmap(reserved, size);
        return;
    }
    reservation_ = static_cast<char*>(reserved);
    reservationSize_ = size;
    boundary_ = boundary;
}

BoundaryPages::~BoundaryPages() {
    if (reservation_ != nullptr)
        munmap(reservation_, reservationSize_);
}

}  // namespace fractalume::foundation
