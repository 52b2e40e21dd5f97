// Probing a read-back picture: each check names the pixel, the colour expected and the colour
// seen. Positions are GL window coordinates (x to the right, y up from the bottom row), the way
// viewports and glReadPixels address a framebuffer.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>

#include "host/GlApi.h"
#include "host/Image.h"
#include "host/PixelRect.h"

namespace fractalume::render_test {

using host::PixelRect;
using host::Rgba8;
using host::RgbaF;

// The output is stored with 8 bits per channel, once in the effect's target and once in the
// host's framebuffer: a few steps of 1/255 cover the rounding of both.
constexpr float kChannelTolerance = 3.0f / 255.0f;

// A channel that is NaN in an expected colour is not compared.
constexpr float kAnyValue = std::numeric_limits<float>::quiet_NaN();

// A rectangle of a framebuffer read back with glReadPixels.
class Readback {
public:
    static Readback read(GLuint framebuffer, const PixelRect& rect);

    const PixelRect& rect() const { return rect_; }
    bool contains(int x, int y) const;
    // (x, y) in window coordinates; must lie inside rect().
    Rgba8 at(int x, int y) const;
    RgbaF colourAt(int x, int y) const;

private:
    host::Image image_;  // top row first
    PixelRect rect_;
};

RgbaF toFloat(Rgba8 pixel);
bool matches(Rgba8 seen, const RgbaF& expected, float tolerance = kChannelTolerance);

::testing::AssertionResult probePixel(const Readback& picture, int x, int y, const RgbaF& expected);
::testing::AssertionResult probeRect(const Readback& picture, const PixelRect& rect, const RgbaF& expected);

// Compares every pixel of rect with expectedAt(x, y); pixels for which it returns nullopt are
// skipped. Fails when more than allowedMismatches differ, or when fewer than minimumCompared
// pixels were compared, and lists the first few mismatches.
struct ProbeOutcome {
    int compared = 0;
    int mismatched = 0;
};
using ExpectedColourAt = std::function<std::optional<RgbaF>(int x, int y)>;
::testing::AssertionResult probeEach(const Readback& picture, const PixelRect& rect, const ExpectedColourAt& expectedAt,
                                     int minimumCompared = 1, ProbeOutcome* outcome = nullptr);

// How many pixels of rect differ from expectedAt (the same comparison as probeEach, no report).
ProbeOutcome countMismatches(const Readback& picture, const PixelRect& rect, const ExpectedColourAt& expectedAt);

}  // namespace fractalume::render_test
