/*
 * Produces the reference pictures that screenshots of the preview are held against, and measures
 * how far two pictures differ. A test renders a still through the command, scales or cuts it to
 * match the part of the window it expects, then compares exactly or by mean difference. The
 * helpers keep no state and return new images, leaving their inputs unchanged.
 */
#include "tests/tool/preview/PreviewFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "tests/support/ToolTestSupport.h"

namespace fractalume::preview_tests {

using tool_tests::CommandResult;
using tool_tests::loadPng;
using tool_tests::runFractalume;

host::Image renderOf(const ScratchFolder& folder, const std::string& name, std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"render", "-o", folder.path(name)});
    const CommandResult result = runFractalume(arguments);
    // EXPECT rather than ASSERT, since ASSERT returns without a value and cannot be used in a
    // function that returns an image.
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    return loadPng(folder.path(name));
}

host::Image shrink(const host::Image& image, int left, int top, int width, int height, int toWidth, int toHeight) {
    host::Image result(toWidth, toHeight);
    for (int y = 0; y < toHeight; ++y)
        for (int x = 0; x < toWidth; ++x) {
            // Each block ends where the next begins, so no source pixel is skipped or counted
            // twice. Shrinking 10 columns to 4 gives the starts 0, 2, 5 and 7. The area must be at
            // least as large as the target in both directions, or a block would be empty and count
            // zero.
            const int x0 = left + x * width / toWidth, x1 = left + (x + 1) * width / toWidth;
            const int y0 = top + y * height / toHeight, y1 = top + (y + 1) * height / toHeight;
            int sum[3] = {0, 0, 0}, count = 0;
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx) {
                    const host::Rgba8 p = image.pixel(sx, sy);
                    sum[0] += p.r, sum[1] += p.g, sum[2] += p.b, ++count;
                }
            result.setPixel(
                x, y,
                host::Rgba8{static_cast<std::uint8_t>(sum[0] / count), static_cast<std::uint8_t>(sum[1] / count),
                            static_cast<std::uint8_t>(sum[2] / count), 255});
        }
    return result;
}

host::Image magnify(const host::Image& image, int width, int height) {
    host::Image result(width, height);
    const auto clampTo = [](int value, int size) { return std::max(0, std::min(size - 1, value)); };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Maps pixel centre to pixel centre. From 2 columns to 4, x = 1 gives 1.5 * 2 / 4 -
            // 0.5 = 0.25, a mix of 75% of column 0 and 25% of column 1.
            const double sx = (x + 0.5) * image.width() / width - 0.5, sy = (y + 0.5) * image.height() / height - 0.5;
            // At the left and top edges the position can be negative, such as -0.25. floor gives
            // -1 and a fraction of 0.75, where a plain cast would give 0 and a negative weight;
            // clamping then repeats the edge pixel.
            const int x0 = static_cast<int>(std::floor(sx)), y0 = static_cast<int>(std::floor(sy));
            const double fx = sx - x0, fy = sy - y0;
            double channel[3] = {0, 0, 0};
            for (int j = 0; j < 2; ++j)
                for (int i = 0; i < 2; ++i) {
                    const host::Rgba8 p = image.pixel(clampTo(x0 + i, image.width()), clampTo(y0 + j, image.height()));
                    const double weight = (i ? fx : 1 - fx) * (j ? fy : 1 - fy);
                    channel[0] += weight * p.r, channel[1] += weight * p.g, channel[2] += weight * p.b;
                }
            // The four weights add up to 1, so the sums stay within 0 to 255 and only need
            // rounding.
            result.setPixel(x, y,
                            host::Rgba8{static_cast<std::uint8_t>(std::lround(channel[0])),
                                        static_cast<std::uint8_t>(std::lround(channel[1])),
                                        static_cast<std::uint8_t>(std::lround(channel[2])), 255});
        }
    return result;
}

// Alpha does not count. On a one-pixel image, a difference of 30 in one channel gives 30 / 3 = 10.
double meanDifference(const host::Image& a, const host::Image& b) {
    double total = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const host::Rgba8 p = a.pixel(x, y), q = b.pixel(x, y);
            total += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
        }
    return total / (3.0 * a.width() * a.height());
}

bool samePixels(const host::Image& a, const host::Image& b) {
    // Sizes are compared too, because a 2x8 and a 4x4 picture can hold the same bytes.
    return a.width() == b.width() && a.height() == b.height() && a.bytes() == b.bytes();
}

// Coordinates are passed on unclamped, so the rectangle has to lie within the image.
host::Image crop(const host::Image& image, int left, int top, int width, int height) {
    host::Image result(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            result.setPixel(x, y, image.pixel(left + x, top + y));
    return result;
}

}  // namespace fractalume::preview_tests
