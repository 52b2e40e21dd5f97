// Small RGBA8 input pictures made in the test, addressed in GL coordinates (y up).
#pragma once

#include <functional>

#include "host/Image.h"
#include "host/Texture.h"

namespace fractalume::render_test {

using PixelColourAt = std::function<host::Rgba8(int x, int y)>;

// Throws when GL refuses; the test that asked fails with the message.
host::Texture makePictureTexture(int width, int height, const PixelColourAt& colourAt, GLint filter = GL_NEAREST);
host::Texture makeSolidTexture(int width, int height, host::Rgba8 colour);

// Float texels (RGBA32F) between the 8-bit steps and past 0..1, as a host's high-range video
// may have, varying in every colour channel from pixel to pixel; alpha 1.
host::Texture makeHighRangeTexture(int width, int height);

// Colours that vary in every channel from pixel to pixel, with alpha 0 on every third pixel.
host::Rgba8 patternColour(int x, int y);

}  // namespace fractalume::render_test
