// Checks on plugMain answers that look at all eight bytes of the FFMixed: a 32-bit answer must
// carry zero in its upper half, or a host that reads PointerValue sees garbage.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "host/MixedValue.h"
#include "sdk/ffgl/FFGL.h"

namespace fractalume::foundation {

inline FFUInt32 floatBits(float value) {
    FFUInt32 bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

inline float floatFromBits(FFUInt32 bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The 32-bit value in the low half and zero in the high half.
::testing::AssertionResult IsAnswer32(FFMixed answer, FFUInt32 expected);

// A float answer compared bit for bit (so NaN payloads and -0.0 count), upper half zero.
::testing::AssertionResult IsFloatAnswer(FFMixed answer, float expected);

// A pointer answer of null: all eight bytes zero.
::testing::AssertionResult IsNullAnswer(FFMixed answer);

// FF_FAIL where a pointer is expected: 0x00000000FFFFFFFF, never a pointer that looks valid.
inline ::testing::AssertionResult IsFail(FFMixed answer) {
    return IsAnswer32(answer, FF_FAIL);
}
inline ::testing::AssertionResult IsSuccess(FFMixed answer) {
    return IsAnswer32(answer, FF_SUCCESS);
}

}  // namespace fractalume::foundation
