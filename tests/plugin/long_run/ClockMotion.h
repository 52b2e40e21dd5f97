// Driving an instance's clocks far ahead cheaply, and measuring how its picture moves then.
// A fresh instance given 0x0 frames advances its clocks without drawing anything (about a
// million frames per second on llvmpipe), so hours of running take seconds to reach.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/Framebuffer.h"
#include "host/PluginInstance.h"
#include "host/Texture.h"
#include "sdk/ffgl/FFGL.h"

namespace fractalume::long_run {

constexpr FFUInt32 kLucy = 0;  // the rings
constexpr FFUInt32 kBlurVibe = 6;
constexpr FFUInt32 kHBarsCount = 8;
constexpr FFUInt32 kHBarsLevel = 9;
constexpr FFUInt32 kHBarsSpeed = 10;
constexpr double kFramesPerHour = 60.0 * 3600.0;

struct Setting {
    FFUInt32 index;
    float value;
};

// How the picture changed from each frame to the next over a short run.
struct Motion {
    int pairs = 0;
    int stillPairs = 0;         // consecutive frames identical
    double smallestStep = 0.0;  // mean absolute channel difference of the calmest pair
    double largestStep = 0.0;   // ... and of the busiest pair
    std::string describe() const;
};

// Advances `instance` by `frames` frames at a 0x0 viewport, then draws `drawn` frames of
// `input` into `output` and measures them. The instance must never have drawn before.
Motion motionAfter(host::PluginInstance& instance, std::int64_t frames, const host::Texture& input,
                   const host::Framebuffer& output, int drawn = 12);

}  // namespace fractalume::long_run
