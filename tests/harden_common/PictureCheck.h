// A deterministic input picture and a comparison that names the first pixel that is wrong.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "host/Image.h"

namespace fractalume::harden {

// One step of an 8-bit channel, plus rounding on the way in and out of the texture.
constexpr int kChannelTolerance = 3;

// Every pixel differs from its neighbours in at least one channel, so a shift or a flip shows.
inline host::Image makePattern(int width, int height) {
    host::Image image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixel(x, y,
                           host::Rgba8{static_cast<std::uint8_t>(x * 255 / (width > 1 ? width - 1 : 1)),
                                       static_cast<std::uint8_t>(y * 255 / (height > 1 ? height - 1 : 1)),
                                       static_cast<std::uint8_t>(((x / 4 + y / 4) % 2) * 160 + 40), 255});
        }
    }
    return image;
}

inline std::string describePixel(host::Rgba8 p) {
    return "(" + std::to_string(p.r) + ", " + std::to_string(p.g) + ", " + std::to_string(p.b) + ", " +
           std::to_string(p.a) + ")";
}

inline testing::AssertionResult imagesMatch(const host::Image& expected, const host::Image& seen,
                                            int tolerance = kChannelTolerance) {
    if (expected.width() != seen.width() || expected.height() != seen.height()) {
        return testing::AssertionFailure() << "size " << seen.width() << "x" << seen.height() << ", expected "
                                           << expected.width() << "x" << expected.height();
    }
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            const host::Rgba8 e = expected.pixel(x, y);
            const host::Rgba8 s = seen.pixel(x, y);
            if (std::abs(e.r - s.r) > tolerance || std::abs(e.g - s.g) > tolerance ||
                std::abs(e.b - s.b) > tolerance || std::abs(e.a - s.a) > tolerance) {
                return testing::AssertionFailure() << "pixel (" << x << ", " << y << ") from the top left: expected "
                                                   << describePixel(e) << ", seen " << describePixel(s);
            }
        }
    }
    return testing::AssertionSuccess();
}

}  // namespace fractalume::harden
