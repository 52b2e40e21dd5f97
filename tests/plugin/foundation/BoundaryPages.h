// Two pages of memory that meet at a multiple of 4 GiB, for records placed as close to such a
// boundary as a host's could lie: the only addresses whose low 32 bits can be a small number.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fractalume::foundation {

class BoundaryPages {
public:
    // Reserves address space until it holds a 4 GiB boundary and makes the page on either side
    // of it readable and writable. ok() is false where the address space cannot be had (a limit
    // on it), in which case nothing is held.
    BoundaryPages();
    ~BoundaryPages();
    BoundaryPages(const BoundaryPages&) = delete;
    BoundaryPages& operator=(const BoundaryPages&) = delete;

    bool ok() const { return boundary_ != 0; }
    // The boundary's address: its low 32 bits are zero.
    std::uintptr_t boundary() const { return boundary_; }
    // Bytes usable on each side of the boundary.
    std::size_t reach() const { return page_; }

private:
    void* reservation_ = nullptr;
    std::size_t reservationSize_ = 0;
    std::uintptr_t boundary_ = 0;
    std::size_t page_ = 0;
};

}  // namespace fractalume::foundation
