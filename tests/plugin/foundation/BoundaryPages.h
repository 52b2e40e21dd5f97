// Two pages of memory that meet at a multiple of 4 GiB, for records placed as close to such a
// boundary as a host's could lie: the only addresses whose low 32 bits can be a small number.
#pragma once

#include <cstddef>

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

    bool ok() const { return boundary_ != nullptr; }
    // The address `offset` bytes from the boundary (whose low 32 bits are zero); usable within
    // one page either side of it.
    void* at(std::ptrdiff_t offset) const { return boundary_ + offset; }

private:
    char* reservation_ = nullptr;
    std::size_t reservationSize_ = 0;
    char* boundary_ = nullptr;
    std::size_t page_ = 0;
};

}  // namespace fractalume::foundation
