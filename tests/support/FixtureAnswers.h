// The FFMixed answers of the small fixture plugins the tests load as hosts load any plugin:
// a number, a pointer, or a float's bits.
#pragma once

#include <cstring>

#include "sdk/ffgl/FFGL.h"

namespace fractalume::fixture_plugins {

inline FFMixed fromUInt(FFUInt32 value) {
    FFMixed mixed;
    mixed.PointerValue = nullptr;
    mixed.UIntValue = value;
    return mixed;
}

inline FFMixed fromPointer(const void* pointer) {
    FFMixed mixed;
    mixed.PointerValue = const_cast<void*>(pointer);
    return mixed;
}

inline FFMixed fromFloat(float value) {
    FFUInt32 bits;
    std::memcpy(&bits, &value, sizeof bits);
    return fromUInt(bits);
}

}  // namespace fractalume::fixture_plugins
