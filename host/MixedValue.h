// Conversions between plain values and FFMixed, the 8-byte union that crosses plugMain. A float
// travels as its 32 bits in UIntValue (a bit copy, not a numeric conversion), and a 32-bit answer
// is zero-extended so that reading PointerValue sees the same value.
#pragma once

#include <cstdint>
#include <cstring>

#include "sdk/ffgl/FFGL.h"

namespace fractalume::host {

inline FFMixed mixedFromUInt(FFUInt32 value) {
    FFMixed mixed;
    mixed.PointerValue = nullptr;
    mixed.UIntValue = value;
    return mixed;
}

inline FFMixed mixedFromPointer(const void* pointer) {
    FFMixed mixed;
    mixed.PointerValue = const_cast<void*>(pointer);
    return mixed;
}

inline FFMixed mixedFromFloat(float value) {
    FFUInt32 bits;
    std::memcpy(&bits, &value, sizeof bits);
    return mixedFromUInt(bits);
}

inline float floatFromMixed(FFMixed mixed) {
    float value;
    std::memcpy(&value, &mixed.UIntValue, sizeof value);
    return value;
}

inline FFUInt32 uintFromMixed(FFMixed mixed) {
    return mixed.UIntValue;
}

inline void* pointerFromMixed(FFMixed mixed) {
    return mixed.PointerValue;
}

// All 64 bits, for checking that a 32-bit answer left the upper half zero.
inline std::uint64_t bitsOfMixed(FFMixed mixed) {
    std::uint64_t bits;
    std::memcpy(&bits, &mixed, sizeof bits);
    return bits;
}

}  // namespace fractalume::host
