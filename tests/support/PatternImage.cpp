/*
 * Builds a repeatable test picture from two colour ramps and a checkerboard.
 */
#include "tests/support/PatternImage.h"

#include <cstdint>

namespace fractalume::test_support {

host::Image makePattern(int width, int height) {
    host::Image image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // At width 32, red runs from 0 through 8 to 255; blue alternates between 40 and 200 in
            // 4x4 blocks. A one-pixel side divides by 1, not 0.
            image.setPixel(x, y,
                           host::Rgba8{static_cast<std::uint8_t>(x * 255 / (width > 1 ? width - 1 : 1)),
                                       static_cast<std::uint8_t>(y * 255 / (height > 1 ? height - 1 : 1)),
                                       static_cast<std::uint8_t>(((x / 4 + y / 4) % 2) * 160 + 40), 255});
        }
    }
    return image;
}

}  // namespace fractalume::test_support
