// An input texture that shows where it was sampled: RGBA32F with GL_NEAREST, red and green are
// the u and v of the texel's centre, blue a fine ripple of both (high curvature, so that the
// mean of spread-out samples differs from the sample at their mean), alpha 0.
#pragma once

#include "host/Image.h"
#include "host/Texture.h"
#include "tests/plugin/render/CoordinateReference.h"

namespace fractalume::render_test {

constexpr int kCoordinateTextureSize = 1024;

struct CoordinateSampler {
    int size = kCoordinateTextureSize;
    GLint wrap = GL_REPEAT;

    // What GL_NEAREST with this wrap mode fetches at coords.
    host::RgbaF fetch(Vec2 coords) const;
    // The mean of the five fetches of a plan, as the effect averages them.
    host::RgbaF meanOfFetches(const FetchPlan& plan) const;
};

host::RgbaF coordinateTexel(int column, int row, int size);

// The texture, with its wrap mode set in S and T.
host::Expected<Texture> makeCoordinateTexture(const CoordinateSampler& sampler);

}  // namespace fractalume::render_test
