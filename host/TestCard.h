// A generated test picture on which every stage of a warp or recolour effect shows, identical
// on every run and machine (integer arithmetic only). From top to bottom:
//   - the upper half: eight vertical colour bars, left to right white, yellow, cyan, green,
//     magenta, red, blue, black;
//   - then a fifth of the height: a grey ramp from black at the left to white at the right;
//   - the rest: a hue sweep from red through green and blue back to red;
// overlaid with a grid of mid-grey lines, concentric black and white rings about the centre,
// and an orientation marker in the top-left corner: an orange square whose top-left quarter
// is black, so a flipped or rotated picture is recognised at once.
#pragma once

#include "host/Image.h"

namespace fractalume::host {

constexpr Rgba8 kTestCardMarkerColour{255, 128, 0, 255};
constexpr Rgba8 kTestCardMarkerCornerColour{0, 0, 0, 255};

// Side in pixels of the square marker at the top-left corner.
int testCardMarkerSize(int width, int height);

Image makeTestCard(int width, int height);

}  // namespace fractalume::host
