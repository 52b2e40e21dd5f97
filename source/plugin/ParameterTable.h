// The fifteen parameters: index, display name as the host shows it, default, and the effect
// uniform that receives the value each frame.
#pragma once

#include <cstdint>

namespace fractalume {

enum ParameterIndex : uint32_t {
    kLucy = 0,
    kTileShuffle = 1,
    kHue = 2,
    kBeatPulse = 3,
    kFlyEye = 4,
    kDirBlur = 5,
    kBlurVibe = 6,
    kCellSpin = 7,
    kHBarsCount = 8,
    kHBarsLevel = 9,
    kHBarsSpeed = 10,
    kVBarsCount = 11,
    kVBarsLevel = 12,
    kVBarsSpeed = 13,
    kTrails = 14,
    kParameterCount = 15,
};

struct ParameterDescription {
    const char* displayName;
    // What a new instance's store holds, and so what the host is told the default is.
    float defaultValue;
    const char* uniformName;
};

// Indexed by ParameterIndex. The speed parameters' uniforms receive the accumulated phase,
// not the stored value.
extern const ParameterDescription kParameterTable[kParameterCount];

}  // namespace fractalume
