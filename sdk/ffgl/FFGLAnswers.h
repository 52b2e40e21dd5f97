// How plugMain packs its answers into FFMixed, and reads a float out of one.
#pragma once

#include <cstdint>
#include <cstring>

#include "sdk/ffgl/FFGL.h"

// A 32-bit answer fills all eight bytes, so that a host reading PointerValue sees the same.
inline FFMixed fromUInt(FFUInt32 value) {
    FFMixed result;
    std::memset(&result, 0, sizeof(result));
    result.UIntValue = value;
    return result;
}

inline FFMixed fromFloat(float value) {
    FFUInt32 bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return fromUInt(bits);
}

inline FFMixed fromPointer(const void* pointer) {
    FFMixed result;
    result.PointerValue = const_cast<void*>(pointer);
    return result;
}

inline FFMixed fromResult(FFResult result) {
    return fromUInt(result);
}

inline float floatFrom(FFMixed value) {
    float result;
    std::memcpy(&result, &value.UIntValue, sizeof(result));
    return result;
}

inline const FFMixed kFail = fromUInt(FF_FAIL);
inline const FFMixed kSuccess = fromUInt(FF_SUCCESS);
inline const FFMixed kNull = fromPointer(nullptr);

// No process can map the lowest 64 KiB of its address space (Linux's default mmap_min_addr,
// Windows' reserved null region, macOS's zero page is larger still). A value there in place of a
// record's address is a host passing a small number (a parameter index, a count) where the
// code takes a pointer; it is refused, never read.
constexpr std::uintptr_t kLowestMappableAddress = std::uintptr_t{64} * 1024;

inline bool IsPlausibleAddress(const void* pointer) {
    return reinterpret_cast<std::uintptr_t>(pointer) >= kLowestMappableAddress;
}
