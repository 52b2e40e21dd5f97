/*
 * Builds input textures for the render tests by filling a byte or float buffer row by row, four
 * channels a texel, and handing it to the texture in one call. A solid picture is a pattern whose
 * colour function ignores the position, so both 8-bit makers share one path. Each creation result
 * passes through valueOrFail with a label for the message.
 */
#include "tests/plugin/render/InputTextures.h"

#include <cmath>
#include <vector>

#include "tests/support/ValueOrFail.h"

namespace fractalume::render_test {

host::Texture makePictureTexture(int width, int height, const PixelColourAt& colourAt, GLint filter) {
    std::vector<std::uint8_t> bytes(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const host::Rgba8 colour = colourAt(x, y);
            std::uint8_t* out = &bytes[(static_cast<size_t>(y) * width + x) * 4];
            out[0] = colour.r;
            out[1] = colour.g;
            out[2] = colour.b;
            out[3] = colour.a;
        }
    }
    const host::SamplerSettings sampler{filter, filter, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE};
    return test_support::valueOrFail(
        host::Texture::create(width, height, host::PixelFormat::RGBA8, bytes.data(), sampler), "picture texture");
}

host::Texture makeSolidTexture(int width, int height, host::Rgba8 colour) {
    return makePictureTexture(width, height, [colour](int, int) { return colour; });
}

host::Texture makeHighRangeTexture(int width, int height) {
    std::vector<float> texels(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            float* out = &texels[(static_cast<size_t>(y) * width + x) * 4];
            out[0] = std::sin(x * 0.37f + y * 0.11f) * 0.7f + 0.5f;
            // The remainder runs from 0 to 96, so green reaches 96 / 80 = 1.2 in steps of 1/80,
            // which mostly miss the 1/255 steps.
            out[1] = static_cast<float>((x * 13 + y * 5) % 97) / 80.0f;
            out[2] = std::cos(x * 0.05f * y) * 0.6f + 0.4f;
            out[3] = 1.0f;
        }
    }
    return test_support::valueOrFail(host::Texture::create(width, height, host::PixelFormat::RGBA32F, texels.data()),
                                     "high-range float texture");
}

host::Rgba8 patternColour(int x, int y) {
    return host::Rgba8{static_cast<std::uint8_t>((x * 37 + y * 11) % 256),
                       static_cast<std::uint8_t>((x * 5 + y * 23 + 40) % 256),
                       static_cast<std::uint8_t>((x * y * 3 + 90) % 256),
                       static_cast<std::uint8_t>((x + 2 * y) % 3 == 0 ? 0 : 128 + x)};
}

}  // namespace fractalume::render_test
