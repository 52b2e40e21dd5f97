// Whether this test program runs under AddressSanitizer, whose allocator keeps freed memory
// resident (its quarantine) and does not fill mallinfo2: measures of the heap and of resident
// memory mean nothing there, and LeakSanitizer checks for leaks instead.
#pragma once

namespace fractalume::test_support {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUnderAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kUnderAddressSanitizer = true;
#else
constexpr bool kUnderAddressSanitizer = false;
#endif
#else
constexpr bool kUnderAddressSanitizer = false;
#endif

}  // namespace fractalume::test_support
