// Which sanitizer this test program runs under, as CMake configured the build
// (FRACTALUME_SANITIZE, FRACTALUME_SANITIZE_THREAD). AddressSanitizer's allocator keeps freed memory
// resident (its quarantine) and neither sanitizer's fills mallinfo2: measures of the heap and of
// resident memory mean nothing there, and LeakSanitizer checks for leaks instead. Both reserve
// terabytes of shadow address space.
#pragma once

namespace fractalume::test_support {

constexpr bool kUnderAddressSanitizer = FRACTALUME_UNDER_ADDRESS_SANITIZER != 0;
constexpr bool kUnderThreadSanitizer = FRACTALUME_UNDER_THREAD_SANITIZER != 0;

}  // namespace fractalume::test_support
