#include <windows.h>

#include <cstdint>

#include "tests/plugin/foundation/BoundaryPages.h"

namespace fractalume::foundation {

namespace {
constexpr std::uintptr_t kFourGiB = std::uintptr_t{1} << 32;
}

BoundaryPages::BoundaryPages() {
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    page_ = system.dwPageSize;
    // Twice 4 GiB of reserved address space (no memory committed) holds a boundary with a page
    // to spare on either side.
    const std::size_t size = 2 * kFourGiB;
    void* reserved = VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_NOACCESS);
    if (reserved == nullptr)
        return;
    const auto start = reinterpret_cast<std::uintptr_t>(reserved);
    char* const boundary = static_cast<char*>(reserved) + (((start + page_ + kFourGiB - 1) & ~(kFourGiB - 1)) - start);
    if (VirtualAlloc(boundary - page_, 2 * page_, MEM_COMMIT, PAGE_READWRITE) == nullptr) {
        VirtualFree(reserved, 0, MEM_RELEASE);
        return;
    }
    reservation_ = static_cast<char*>(reserved);
    reservationSize_ = size;
    boundary_ = boundary;
}

BoundaryPages::~BoundaryPages() {
    if (reservation_ != nullptr)
        VirtualFree(reservation_, 0, MEM_RELEASE);
}

}  // namespace fractalume::foundation
