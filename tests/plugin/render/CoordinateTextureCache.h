// The coordinate textures are large; each wrap mode is uploaded once per test program.
#pragma once

#include "tests/plugin/render/CoordinateTexture.h"

namespace fractalume::render_test {

// Needs the render environment to be current. Fails the calling test when GL refuses.
const Texture& coordinateTexture(const CoordinateSampler& sampler);

}  // namespace fractalume::render_test
