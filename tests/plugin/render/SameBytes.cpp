/*
 * Compares two pictures pixel by pixel in all four channels, without tolerance, and sums up the
 * differences in one assertion result instead of one failure per pixel.
 */
#include "tests/plugin/render/SameBytes.h"

#include <string>

namespace fractalume::render_test {

::testing::AssertionResult sameBytes(const test_support::Readback& single, const test_support::Readback& specialised) {
    int differing = 0;
    std::string first;
    // The first picture's rectangle sets the coordinates for both, so the second must cover the
    // same origin as well as the same size.
    const host::PixelRect rect = single.rect();
    for (int y = rect.y; y < rect.y + rect.height; ++y) {
        for (int x = rect.x; x < rect.x + rect.width; ++x) {
            const host::Rgba8 a = single.at(x, y);
            const host::Rgba8 b = specialised.at(x, y);
            if (a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a)
                continue;
            // Counts every differing pixel but describes only the first in scan order, which keeps
            // the message short when whole pictures differ.
            if (differing++ == 0) {
                first = "(" + std::to_string(x) + ", " + std::to_string(y) + "): single " + std::to_string(a.r) + " " +
                        std::to_string(a.g) + " " + std::to_string(a.b) + " " + std::to_string(a.a) + ", specialised " +
                        std::to_string(b.r) + " " + std::to_string(b.g) + " " + std::to_string(b.b) + " " +
                        std::to_string(b.a);
            }
        }
    }
    if (differing == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << differing << " of " << rect.width * rect.height
                                         << " pixels differ, first at " << first;
}

}  // namespace fractalume::render_test
