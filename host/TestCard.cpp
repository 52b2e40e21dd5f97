/*
 * Computes each pixel from its coordinates alone: a background chosen by row, then the grid, the
 * rings and the corner marker, each painting over what came before. Line, ring and marker sizes
 * scale with the shorter side and have minimums, so they never reach zero on a small card.
 */
#include "host/TestCard.h"

#include <algorithm>
#include <cmath>

namespace fractalume::host {
namespace {

constexpr Rgba8 kBars[8] = {
    {255, 255, 255, 255}, {255, 255, 0, 255}, {0, 255, 255, 255}, {0, 255, 0, 255},
    {255, 0, 255, 255},   {255, 0, 0, 255},   {0, 0, 255, 255},   {0, 0, 0, 255},
};
constexpr Rgba8 kGridColour{128, 128, 128, 255};
constexpr Rgba8 kRingLight{255, 255, 255, 255};
constexpr Rgba8 kRingDark{0, 0, 0, 255};

// Fully saturated hue; position runs 0..span-1 once around the colour wheel.
Rgba8 hueAt(long position, long span) {
    // With a span of 600, position 50 gives 76500 / 600 = 127, which is sector 0 and the colour
    // {255, 127, 0}; position 100 gives 255, which starts sector 1 at pure yellow.
    const long sixths = position * 6 * 255 / std::max(span, 1L);  // 0 .. 6*255
    // A position equal to span would give sector 6; the clamp keeps it in sector 5 with rise 255,
    // which is red again.
    const long sector = std::min(sixths / 255, 5L);
    const auto rise = static_cast<std::uint8_t>(sixths - sector * 255);
    const auto fall = static_cast<std::uint8_t>(255 - rise);
    switch (sector) {
    case 0:
        return {255, rise, 0, 255};
    case 1:
        return {fall, 255, 0, 255};
    case 2:
        return {0, 255, rise, 255};
    case 3:
        return {0, fall, 255, 255};
    case 4:
        return {rise, 0, 255, 255};
    default:
        return {255, 0, fall, 255};
    }
}

// Exact floor of the square root: the double estimate is corrected, so the rings come out the
// same whatever the floating-point unit rounds.
long integerSqrt(long value) {
    long root = static_cast<long>(std::sqrt(static_cast<double>(value)));
    while (root > 0 && root * root > value)
        --root;
    while ((root + 1) * (root + 1) <= value)
        ++root;
    return root;
}

}  // namespace

int testCardMarkerSize(int width, int height) {
    return std::max(4, std::min(width, height) / 5);
}

Image makeTestCard(int width, int height) {
    Image card(width, height);
    // An empty card has to leave here, because the loop divides by width.
    if (card.empty())
        return card;

    const int shortSide = std::min(width, height);
    const int barsEnd = height / 2;
    // Both divisions round down and the hue sweep takes the remainder: a height of 10 gives 5 rows
    // of bars, 2 of ramp and 3 of hue.
    const int rampEnd = barsEnd + height / 5;
    const int gridStep = std::max(4, shortSide / 8);
    const int lineWidth = std::max(1, shortSide / 96);
    const long ringStep = std::max(3, shortSide / 10);
    const long ringWidth = std::max(1, shortSide / 48);
    const long centreX2 = width;  // coordinates doubled so the centre of an even size lies between pixels
    const long centreY2 = height;
    const int marker = testCardMarkerSize(width, height);

    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            Rgba8 colour;
            if (y < barsEnd) {
                colour = kBars[std::min(7L, static_cast<long>(x) * 8 / width)];
            } else if (y < rampEnd) {
                // Dividing by width - 1 makes the last column exactly 255; a card one pixel wide
                // would divide by zero, so it gets black.
                const auto grey = static_cast<std::uint8_t>(width > 1 ? static_cast<long>(x) * 255 / (width - 1) : 0);
                colour = {grey, grey, grey, 255};
            } else {
                colour = hueAt(x, width);
            }

            // Lines sit at the start of each step, so row 0 and column 0 belong to one. At 640x480
            // the step is 60 and the width 5, which covers columns 0-4, 60-64 and so on.
            if (x % gridStep < lineWidth || y % gridStep < lineWidth)
                colour = kGridColour;

            // A pixel's centre is x + 0.5, or 2x + 1 when doubled. For a width of 4, columns 1 and
            // 2 give -1 and 1, so the rings are symmetric.
            const long dx2 = 2L * x + 1 - centreX2;
            const long dy2 = 2L * y + 1 - centreY2;
            const long distance = integerSqrt(dx2 * dx2 + dy2 * dy2) / 2;
            // The first test keeps the centre free of a filled disc. With a shorter side of 480,
            // distances 48-57 are white and 96-105 black.
            if (distance >= ringStep && distance % ringStep < ringWidth)
                colour = (distance / ringStep) % 2 == 0 ? kRingDark : kRingLight;

            // Painted last, so neither grid nor rings can cover the marker.
            if (x < marker && y < marker)
                colour = (x < marker / 2 && y < marker / 2) ? kTestCardMarkerCornerColour : kTestCardMarkerColour;

            card.setPixel(x, y, colour);
        }
    }
    return card;
}

}  // namespace fractalume::host
