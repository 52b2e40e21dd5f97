// Probing pictures: every check names the pixel, the colour expected and the colour seen, and
// compares with a tolerance taken from the storage format (ChannelTolerance.h).
//
// Two ways of addressing a pixel, each said in the report:
//  - a Readback of a framebuffer uses GL window coordinates (x to the right, y up from the bottom
//    row), the way viewports and glReadPixels address it;
//  - a host::Image (a file, or a whole framebuffer read back) counts from the top left, the way
//    image files and people see it.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <optional>

#include "host/Framebuffer.h"
#include "host/GlApi.h"
#include "host/Image.h"
#include "host/PixelRect.h"
#include "tests/support/ChannelTolerance.h"

namespace fractalume::test_support {

using host::PixelRect;
using host::Rgba8;
using host::RgbaF;

// A channel that is NaN in an expected colour is not compared.
constexpr float kAnyValue = std::numeric_limits<float>::quiet_NaN();

// A rectangle of a framebuffer read back with glReadPixels.
class Readback {
public:
    static Readback read(GLuint framebuffer, const PixelRect& rect);
    static Readback read(const host::Framebuffer& framebuffer) { return read(framebuffer.name(), framebuffer.rect()); }
    // Level 0 of a texture, texel (0, 0) at the bottom left; binds the texture on unit 0.
    static Readback readTexture(GLuint texture, int width, int height);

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
bool matches(Rgba8 seen, const RgbaF& expected, ChannelTolerance tolerance = kChannelTolerance);

struct ProbeOutcome {
    int compared = 0;
    int mismatched = 0;
};
// The colour expected at (x, y), or nullopt where nothing is expected.
using ExpectedColourAt = std::function<std::optional<RgbaF>(int x, int y)>;

// --- Readback, GL window coordinates

::testing::AssertionResult probePixel(const Readback& picture, int x, int y, const RgbaF& expected);
::testing::AssertionResult probeRect(const Readback& picture, const PixelRect& rect, const RgbaF& expected);
// Compares every pixel of rect with expectedAt(x, y), skipping those it returns nullopt for.
// Fails when any differs, or when fewer than minimumCompared pixels were compared, and lists
// the first few mismatches.
::testing::AssertionResult probeEach(const Readback& picture, const PixelRect& rect, const ExpectedColourAt& expectedAt,
                                     int minimumCompared = 1, ProbeOutcome* outcome = nullptr);
// How many pixels of rect differ from expectedAt (the same comparison as probeEach, no report).
ProbeOutcome countMismatches(const Readback& picture, const PixelRect& rect, const ExpectedColourAt& expectedAt);

// --- host::Image, counted from the top left

::testing::AssertionResult probeImagePixel(const host::Image& image, int x, int y, Rgba8 expected,
                                           ChannelTolerance tolerance = kChannelTolerance);
// Every pixel of image against expectedAt(x, y), as probeEach does.
::testing::AssertionResult probeImageEach(const host::Image& image, const ExpectedColourAt& expectedAt,
                                          ChannelTolerance tolerance = kChannelTolerance);
// Two pictures of one size, pixel by pixel; the report lists the first mismatches and the
// largest difference.
::testing::AssertionResult probeSamePicture(const host::Image& expected, const host::Image& seen,
                                            ChannelTolerance tolerance = kChannelTolerance);

}  // namespace fractalume::test_support
