/*
 * Fills the input texture and predicts what a nearest fetch from it returns, both through
 * coordinateTexel, so upload and prediction use one formula. fetch turns a position into a texel
 * with texelIndex, under the sampler's wrap mode, and meanOfFetches averages the five positions of
 * a plan.
 */
#include "tests/plugin/render/CoordinateTexture.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace fractalume::render_test {
namespace {

int texelIndex(float coordinate, int size, GLint wrap) {
    const int index = static_cast<int>(std::floor(static_cast<double>(coordinate) * size));
    // In C++ -1 % 1024 is -1, so size is added before the second remainder, which gives 1023, the
    // last texel.
    if (wrap == GL_REPEAT)
        return ((index % size) + size) % size;
    return std::clamp(index, 0, size - 1);
}

}  // namespace

host::RgbaF coordinateTexel(int column, int row, int size) {
    const double u = (column + 0.5) / size;
    const double v = (row + 0.5) / size;
    const double tau = 2.0 * 3.14159265358979323846;
    // Ten waves along each axis; the value stays between 0.2 and 0.8.
    const double ripple = 0.5 + 0.15 * std::sin(tau * 10.0 * u) + 0.15 * std::sin(tau * 10.0 * v);
    return host::RgbaF{static_cast<float>(u), static_cast<float>(v), static_cast<float>(ripple), 0.0f};
}

host::RgbaF CoordinateSampler::fetch(Vec2 coords) const {
    return coordinateTexel(texelIndex(coords.x, size, wrap), texelIndex(coords.y, size, wrap), size);
}

host::RgbaF CoordinateSampler::meanOfFetches(const FetchPlan& plan) const {
    host::RgbaF sum{0.0f, 0.0f, 0.0f, 0.0f};
    for (const Vec2& sample : plan.samples) {
        const host::RgbaF texel = fetch(sample);
        sum.r += texel.r;
        sum.g += texel.g;
        sum.b += texel.b;
    }
    // Alpha is set to 1, not averaged, although the texels hold alpha 0.
    return host::RgbaF{sum.r / 5.0f, sum.g / 5.0f, sum.b / 5.0f, 1.0f};
}

host::Expected<Texture> makeCoordinateTexture(const CoordinateSampler& sampler) {
    std::vector<float> texels(static_cast<size_t>(sampler.size) * sampler.size * 4);
    for (int row = 0; row < sampler.size; ++row) {
        for (int column = 0; column < sampler.size; ++column) {
            const host::RgbaF texel = coordinateTexel(column, row, sampler.size);
            float* out = &texels[(static_cast<size_t>(row) * sampler.size + column) * 4];
            out[0] = texel.r;
            out[1] = texel.g;
            out[2] = texel.b;
            out[3] = texel.a;
        }
    }
    // Rows bottom first, as GL stores them.
    const host::SamplerSettings nearest{GL_NEAREST, GL_NEAREST, sampler.wrap, sampler.wrap};
    return Texture::create(sampler.size, sampler.size, host::PixelFormat::RGBA32F, texels.data(), nearest);
}

}  // namespace fractalume::render_test
