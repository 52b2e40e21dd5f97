/*
 * Reads a framebuffer rectangle into a Readback and compares its 8-bit pixels with expected float
 * colours. Window coordinates go in everywhere, and Readback::at turns them into image rows stored
 * top first. Each comparison ends in matches, which applies channelMatches to the four channels.
 * probeRect hands one constant colour to probeEach, while countMismatches runs the same comparison
 * and returns only the counts.
 */
#include "tests/render/PixelProbe.h"

#include <cstdio>
#include <string>

#include "host/TextureTransfer.h"

namespace fractalume::render_test {
namespace {

// Caps the listed pixels, so a wholly wrong picture does not flood the log; the mismatch count
// itself goes on past it.
constexpr int kReportedMismatches = 8;

std::string describe(const RgbaF& colour) {
    char text[96];
    // A NaN channel is not compared and prints as -1.0, while 0.5 prints as 127.5, on the same
    // 0..255 scale as the pixel seen.
    auto channel = [](float value) { return std::isnan(value) ? -1.0f : value * 255.0f; };
    std::snprintf(text, sizeof text, "(%.1f, %.1f, %.1f, %.1f)/255", channel(colour.r), channel(colour.g),
                  channel(colour.b), channel(colour.a));
    return text;
}

std::string describe(Rgba8 pixel) {
    char text[64];
    std::snprintf(text, sizeof text, "(%d, %d, %d, %d)/255", pixel.r, pixel.g, pixel.b, pixel.a);
    return text;
}

std::string mismatchLine(int x, int y, const RgbaF& expected, Rgba8 seen) {
    return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + "): expected " + describe(expected) +
           ", seen " + describe(seen) + "\n";
}

// With the default tolerance of 3/255 and 0.5 expected, a stored 130 passes (0.5098, off by
// 0.0098) and 131 fails (0.5137, off by 0.0137).
bool channelMatches(std::uint8_t seen, float expected, float tolerance) {
    if (std::isnan(expected)) return true;
    return std::fabs(static_cast<float>(seen) / 255.0f - expected) <= tolerance;
}

}  // namespace

Readback Readback::read(GLuint framebuffer, const PixelRect& rect) {
    Readback picture;
    picture.image_ = host::readPixels(framebuffer, rect);
    // The rectangle is kept beside the pixels because contains and at need its origin and height
    // to translate window coordinates.
    picture.rect_ = rect;
    return picture;
}

bool Readback::contains(int x, int y) const {
    return x >= rect_.x && y >= rect_.y && x < rect_.x + rect_.width && y < rect_.y + rect_.height;
}

// Window y grows upwards while the image stores its top row first, so the row is mirrored within
// the rectangle. For a rectangle at y 10 with height 4, window y 10 is image row 3 and y 13 is row
// 0.
Rgba8 Readback::at(int x, int y) const { return image_.pixel(x - rect_.x, rect_.height - 1 - (y - rect_.y)); }

RgbaF Readback::colourAt(int x, int y) const { return toFloat(at(x, y)); }

RgbaF toFloat(Rgba8 pixel) {
    return RgbaF{pixel.r / 255.0f, pixel.g / 255.0f, pixel.b / 255.0f, pixel.a / 255.0f};
}

bool matches(Rgba8 seen, const RgbaF& expected, float tolerance) {
    return channelMatches(seen.r, expected.r, tolerance) && channelMatches(seen.g, expected.g, tolerance) &&
           channelMatches(seen.b, expected.b, tolerance) && channelMatches(seen.a, expected.a, tolerance);
}

::testing::AssertionResult probePixel(const Readback& picture, int x, int y, const RgbaF& expected) {
    if (!picture.contains(x, y)) {
        return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") lies outside the read-back rectangle";
    }
    const Rgba8 seen = picture.at(x, y);
    if (matches(seen, expected)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << mismatchLine(x, y, expected, seen);
}

::testing::AssertionResult probeRect(const Readback& picture, const PixelRect& rect, const RgbaF& expected) {
    // The minimum equals the area, so each pixel of the rectangle has to be compared; a NaN
    // channel in expected still leaves its pixel counted.
    return probeEach(picture, rect, [&](int, int) { return std::optional<RgbaF>(expected); }, rect.width * rect.height);
}

ProbeOutcome countMismatches(const Readback& picture, const PixelRect& rect, const ExpectedColourAt& expectedAt) {
    ProbeOutcome outcome;
    for (int y = rect.y; y < rect.y + rect.height; ++y) {
        for (int x = rect.x; x < rect.x + rect.width; ++x) {
            // The pixels for which expectedAt gives a colour must lie inside the picture, as at()
            // requires. A skipped pixel enters neither count.
            const std::optional<RgbaF> expected = expectedAt(x, y);
            if (!expected) continue;
            ++outcome.compared;
            if (!matches(picture.at(x, y), *expected)) ++outcome.mismatched;
        }
    }
    return outcome;
}

::testing::AssertionResult probeEach(const Readback& picture, const PixelRect& rect, const ExpectedColourAt& expectedAt,
                                     int minimumCompared, ProbeOutcome* outcome) {
    ProbeOutcome counts;
    std::string report;
    for (int y = rect.y; y < rect.y + rect.height; ++y) {
        for (int x = rect.x; x < rect.x + rect.width; ++x) {
            // This comes before expectedAt is asked, so a pixel outside the picture fails the
            // probe even where no colour is expected. That return leaves *outcome untouched.
            if (!picture.contains(x, y)) {
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") lies outside the read-back rectangle";
            }
            const std::optional<RgbaF> expected = expectedAt(x, y);
            if (!expected) continue;
            ++counts.compared;
            const Rgba8 seen = picture.at(x, y);
            if (matches(seen, *expected)) continue;
            // The increment happens for every mismatch and the line is added only for the first
            // eight: with 20 mismatches the report lists 8 and the message says 20.
            if (++counts.mismatched <= kReportedMismatches) report += mismatchLine(x, y, *expected, seen);
        }
    }
    // Written before the verdict, so the caller gets the counts of a failed comparison too.
    if (outcome != nullptr) *outcome = counts;
    // Without a minimum, an expectedAt that skips every pixel would pass with nothing compared.
    if (counts.compared < minimumCompared) {
        return ::testing::AssertionFailure() << "only " << counts.compared << " pixels could be compared, expected at least "
                                             << minimumCompared;
    }
    if (counts.mismatched == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << counts.mismatched << " of " << counts.compared
                                         << " pixels differ by more than " << kChannelTolerance * 255.0f
                                         << "/255 (first ones listed):\n"
                                         << report;
}

}  // namespace fractalume::render_test
