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

// Colours that vary in every channel from pixel to pixel, with alpha 0 on every third pixel.
host::Rgba8 patternColour(int x, int y);

}  // namespace fractalume::render_test
