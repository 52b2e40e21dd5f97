/*
 * Compares stored pixels with expected colours and explains the differences as GoogleTest results.
 * Framebuffer and texture pictures are addressed from the bottom left through Readback, host
 * images from the top left. The probes check their bounds or sizes first and then pass two
 * callables, one for the pixel seen and one for the colour expected, to compareEach. It does the
 * counting, applies the tolerance and writes the report, so a change there affects them all.
 */
#include "tests/support/PixelProbe.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <type_traits>

#include "host/TextureTransfer.h"

namespace fractalume::test_support {
namespace {

// Limits the report only; counting and the search for the largest difference continue over all the
// pixels.
constexpr int kReportedMismatches = 8;

std::string describe(const RgbaF& colour) {
    char text[96];
    // NaN stands for a channel that is not compared and is printed as -1.0, which no stored
    // channel can have.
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

// A stored channel against a value in 0..1 (NaN: any value) or against another stored channel.
bool within(std::uint8_t seen, float expected, ChannelTolerance tolerance) {
    if (std::isnan(expected))
        return true;
    // At 8 bits and 3 steps this is seen / 255 against 3 / 255: with 0.5 expected, 130 passes and
    // 131 does not.
    return std::fabs(static_cast<float>(seen) / tolerance.maximum() - expected) <= tolerance.normalised();
}
bool within(std::uint8_t seen, std::uint8_t expected, ChannelTolerance tolerance) {
    // Whole steps, free of float rounding: with a tolerance of 3, 100 matches 97 to 103, and with
    // 0 only 100.
    return std::abs(static_cast<int>(seen) - static_cast<int>(expected)) <= tolerance.steps;
}
// The channel type of Colour picks the overload: RgbaF channels are compared in 0..1, Rgba8
// channels in steps.
template <typename Colour>
bool within(Rgba8 seen, const Colour& expected, ChannelTolerance tolerance) {
    return within(seen.r, expected.r, tolerance) && within(seen.g, expected.g, tolerance) &&
           within(seen.b, expected.b, tolerance) && within(seen.a, expected.a, tolerance);
}

// How far apart, in steps of the storage, for the report.
float stepsApart(std::uint8_t seen, float expected, ChannelTolerance tolerance) {
    // Scaling the expected value keeps the fraction: 131 against 0.5 is 3.5 steps. A NaN channel
    // adds nothing to the maximum.
    return std::isnan(expected) ? 0.0f : std::fabs(static_cast<float>(seen) - expected * tolerance.maximum());
}
float stepsApart(std::uint8_t seen, std::uint8_t expected, ChannelTolerance) {
    return static_cast<float>(std::abs(static_cast<int>(seen) - static_cast<int>(expected)));
}
template <typename Colour>
float stepsApart(Rgba8 seen, const Colour& expected, ChannelTolerance tolerance) {
    return std::max({stepsApart(seen.r, expected.r, tolerance), stepsApart(seen.g, expected.g, tolerance),
                     stepsApart(seen.b, expected.b, tolerance), stepsApart(seen.a, expected.a, tolerance)});
}

// The two overloads let compareEach treat optional and plain colours alike. This one needs a value
// to be present, which compareEach ensures by skipping nullopt first.
const RgbaF& unwrap(const std::optional<RgbaF>& colour) {
    return *colour;
}
const Rgba8& unwrap(const Rgba8& colour) {
    return colour;
}

// Where a pixel is, said in the convention of its picture.
enum class Origin { BottomLeft, TopLeft };

std::string where(int x, int y, Origin origin) {
    return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")" +
           (origin == Origin::TopLeft ? " from the top left" : "");
}

std::string toleranceText(ChannelTolerance tolerance) {
    return std::to_string(tolerance.steps) + "/" + std::to_string((1 << tolerance.storedBits) - 1);
}

// The one comparison every probe makes: each pixel of a w x h area (from x0, y0) against the
// colour expected there.
// expectedAt returns an optional RgbaF (nullopt: not compared) or an Rgba8.
template <typename SeenAt, typename ExpectedAt>
::testing::AssertionResult compareEach(int x0, int y0, int width, int height, const SeenAt& seenAt,
                                       const ExpectedAt& expectedAt, ChannelTolerance tolerance, Origin origin,
                                       int minimumCompared, ProbeOutcome* outcome) {
    // Mismatches are counted in full, listed up to the limit, and the largest one is remembered
    // separately because it may come after the listed ones.
    ProbeOutcome counts;
    std::string report;
    float largest = 0.0f;
    std::string largestAt;
    for (int y = y0; y < y0 + height; ++y) {
        for (int x = x0; x < x0 + width; ++x) {
            const auto expected = expectedAt(x, y);
            // Decided at compile time: an Rgba8 has no empty state to test, so the check exists
            // only for the optional type. The decay removes the const of expected before the types
            // are compared.
            if constexpr (std::is_same_v<std::decay_t<decltype(expected)>, std::optional<RgbaF>>) {
                if (!expected)
                    continue;
            }
            ++counts.compared;
            const Rgba8 seen = seenAt(x, y);
            if (within(seen, unwrap(expected), tolerance))
                continue;
            const float apart = stepsApart(seen, unwrap(expected), tolerance);
            // Built once for both uses, and only for a pixel that differs, so matching pixels cost
            // no string work.
            const std::string line =
                where(x, y, origin) + ": expected " + describe(unwrap(expected)) + ", seen " + describe(seen);
            if (++counts.mismatched <= kReportedMismatches)
                report += line + "\n";
            // The strict comparison keeps the first of several equally large differences.
            if (apart > largest) {
                largest = apart;
                largestAt = line;
            }
        }
    }
    // Filled in before any verdict, so the counts reach the caller on failure as well.
    if (outcome != nullptr)
        *outcome = counts;
    // Keeps a probe from passing because expectedAt skipped too much; a minimum of 0 lets an empty
    // area pass.
    if (counts.compared < minimumCompared) {
        return ::testing::AssertionFailure()
               << "only " << counts.compared << " pixels could be compared, expected at least " << minimumCompared;
    }
    if (counts.mismatched == 0)
        return ::testing::AssertionSuccess();
    // With one pixel compared, a list and totals would say nothing more. largestAt is set here
    // because that pixel is the mismatch.
    if (counts.compared == 1)
        return ::testing::AssertionFailure() << largestAt << " (tolerance " << toleranceText(tolerance) << ")";
    auto failure = ::testing::AssertionFailure();
    failure << counts.mismatched << " of " << counts.compared << " pixels differ by more than "
            << toleranceText(tolerance) << " (first ones listed):\n"
            << report;
    // A single mismatch already stands in the list, so naming it as the largest would repeat it.
    if (counts.mismatched > 1)
        failure << "largest difference, " << largest << " steps: " << largestAt << "\n";
    return failure;
}

::testing::AssertionResult rectOutside(const PixelRect& rect, const PixelRect& picture) {
    return ::testing::AssertionFailure() << "rectangle " << rect.width << "x" << rect.height << " at (" << rect.x
                                         << ", " << rect.y << ") reaches outside the read-back rectangle "
                                         << picture.width << "x" << picture.height << " at (" << picture.x << ", "
                                         << picture.y << ")";
}

bool inside(const PixelRect& rect, const Readback& picture) {
    // An empty rectangle reads no pixel and counts as inside. Otherwise two opposite corners are
    // enough, as both areas are upright rectangles: for 3x3 at (2, 2) these are (2, 2) and (4, 4).
    return rect.width <= 0 || rect.height <= 0 ||
           (picture.contains(rect.x, rect.y) && picture.contains(rect.x + rect.width - 1, rect.y + rect.height - 1));
}

}  // namespace

Readback Readback::read(GLuint framebuffer, const PixelRect& rect) {
    Readback picture;
    picture.image_ = host::readPixels(framebuffer, rect);
    picture.rect_ = rect;
    return picture;
}

// Width and height must be those of the texture's level 0, because glGetTexImage writes the whole
// level into a buffer of that size. Texture unit 0 stays active with this texture bound
// afterwards.
Readback Readback::readTexture(GLuint texture, int width, int height) {
    host::Image bottomRowFirst(width, height);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, bottomRowFirst.data());
    // Back to the GL default, so later reads do not inherit the setting.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    Readback picture;
    // GL delivers the bottom row first, while at() expects the top row first as in read();
    // flipping here lets both kinds of picture share it.
    picture.image_ = bottomRowFirst.flippedVertically();
    picture.rect_ = PixelRect{0, 0, width, height};
    return picture;
}

bool Readback::contains(int x, int y) const {
    return x >= rect_.x && y >= rect_.y && x < rect_.x + rect_.width && y < rect_.y + rect_.height;
}

Rgba8 Readback::at(int x, int y) const {
    // Mirrors the row inside the rectangle: with rect_.y 10 and height 4, window y 10 is row 3 and
    // y 13 is row 0.
    return image_.pixel(x - rect_.x, rect_.height - 1 - (y - rect_.y));
}

RgbaF Readback::colourAt(int x, int y) const {
    return toFloat(at(x, y));
}

RgbaF toFloat(Rgba8 pixel) {
    return RgbaF{pixel.r / 255.0f, pixel.g / 255.0f, pixel.b / 255.0f, pixel.a / 255.0f};
}

bool matches(Rgba8 seen, const RgbaF& expected, ChannelTolerance tolerance) {
    return within(seen, expected, tolerance);
}

::testing::AssertionResult probePixel(const Readback& picture, int x, int y, const RgbaF& expected) {
    if (!picture.contains(x, y)) {
        return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") lies outside the read-back rectangle";
    }
    // A 1x1 rectangle takes the common path and gets the short message for one pixel.
    return probeRect(picture, PixelRect{x, y, 1, 1}, expected);
}

::testing::AssertionResult probeRect(const Readback& picture, const PixelRect& rect, const RgbaF& expected) {
    // The area is the required minimum, so no pixel of the rectangle may go uncompared.
    return probeEach(
        picture, rect, [&](int, int) { return std::optional<RgbaF>(expected); }, rect.width * rect.height);
}

::testing::AssertionResult probeEach(const Readback& picture, const PixelRect& rect, const ExpectedColourAt& expectedAt,
                                     int minimumCompared, ProbeOutcome* outcome) {
    // The whole rectangle is checked before the first pixel is read. On this return *outcome keeps
    // its old value.
    if (!inside(rect, picture))
        return rectOutside(rect, picture.rect());
    return compareEach(
        rect.x, rect.y, rect.width, rect.height, [&](int x, int y) { return picture.at(x, y); }, expectedAt,
        kChannelTolerance, Origin::BottomLeft, minimumCompared, outcome);
}

ProbeOutcome countMismatches(const Readback& picture, const PixelRect& rect, const ExpectedColourAt& expectedAt) {
    ProbeOutcome outcome;
    // A rectangle that reaches outside gives zero for both counts, so compared has to be looked at
    // along with mismatched.
    if (!inside(rect, picture))
        return outcome;
    (void)compareEach(
        rect.x, rect.y, rect.width, rect.height, [&](int x, int y) { return picture.at(x, y); }, expectedAt,
        kChannelTolerance, Origin::BottomLeft, 0, &outcome);
    return outcome;
}

::testing::AssertionResult probeImagePixel(const host::Image& image, int x, int y, Rgba8 expected,
                                           ChannelTolerance tolerance) {
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height()) {
        return ::testing::AssertionFailure() << where(x, y, Origin::TopLeft) << " is outside the " << image.width()
                                             << "x" << image.height() << " picture";
    }
    return compareEach(
        x, y, 1, 1, [&](int px, int py) { return image.pixel(px, py); }, [&](int, int) { return expected; }, tolerance,
        Origin::TopLeft, 1, nullptr);
}

::testing::AssertionResult probeImageEach(const host::Image& image, const ExpectedColourAt& expectedAt,
                                          ChannelTolerance tolerance) {
    if (image.empty())
        return ::testing::AssertionFailure() << "the picture is empty";
    return compareEach(
        0, 0, image.width(), image.height(), [&](int x, int y) { return image.pixel(x, y); }, expectedAt, tolerance,
        Origin::TopLeft, 1, nullptr);
}

::testing::AssertionResult probeSamePicture(const host::Image& expected, const host::Image& seen,
                                            ChannelTolerance tolerance) {
    // The sizes must agree first, since the coordinates of one picture are used to read the other.
    if (expected.width() != seen.width() || expected.height() != seen.height()) {
        return ::testing::AssertionFailure() << "size " << seen.width() << "x" << seen.height() << ", expected "
                                             << expected.width() << "x" << expected.height();
    }
    // The minimum is 0, so two empty pictures of equal size count as the same.
    return compareEach(
        0, 0, seen.width(), seen.height(), [&](int x, int y) { return seen.pixel(x, y); },
        [&](int x, int y) { return expected.pixel(x, y); }, tolerance, Origin::TopLeft, 0, nullptr);
}

}  // namespace fractalume::test_support
