// The picture the reference predicts for the coordinate texture, pixel by pixel.
#pragma once

#include "tests/plugin/render/CoordinateReference.h"
#include "tests/plugin/render/CoordinateTexture.h"
#include "tests/support/PixelProbe.h"

namespace fractalume::render_test {

// vUV of a pixel of a viewport: the centre of the pixel, 0 to 1 across the viewport.
Vec2 pixelCentre(const PixelRect& viewport, int x, int y);

// The expected colour of each pixel, or nullopt where the fetch position jumps within one pixel
// (a fract wrap, a bar border, the texture's repeat, the blur direction's turn about a centre):
// there the GPU and the CPU may land on either side.
ExpectedColourAt referencePicture(const PixelRect& viewport, const ParameterValues& values, const EffectClocks& clocks,
                                  const CoordinateSampler& sampler);

// The coordinate texture shown unwarped.
ExpectedColourAt unwarpedPicture(const PixelRect& viewport, const CoordinateSampler& sampler);

}  // namespace fractalume::render_test
