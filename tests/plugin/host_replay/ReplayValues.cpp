/*
 * Clamps the replay's values, so 1.3 becomes 1.0, and draws its input picture; the index must be
 * below kReplayParameterCount.
 */
#include "tests/plugin/host_replay/ReplayValues.h"

#include <algorithm>
#include <cstdint>

namespace fractalume {

float clampedReplayValue(FFUInt32 index) {
    return std::clamp(kReplayValues[index], 0.0f, 1.0f);
}

host::Image replayPicture(int width, int height) {
    host::Image picture(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Blocks of 4x4 pixels alternate: x 0 to 3 on the top row gives blue 220, x 4 to 7
            // gives 40.
            const bool check = ((x / 4) + (y / 4)) % 2 == 0;
            picture.setPixel(x, y,
                             host::Rgba8{static_cast<std::uint8_t>(x * 255 / std::max(1, width - 1)),
                                         static_cast<std::uint8_t>(y * 255 / std::max(1, height - 1)),
                                         static_cast<std::uint8_t>(check ? 220 : 40), 255});
        }
    }
    return picture;
}

}  // namespace fractalume
