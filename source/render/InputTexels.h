// Whether a frame's input reaches the effect as its own 8-bit texels, one texel per pixel.
#pragma once

#include <glad/gl.h>

namespace fractalume {

// For the texture bound to GL_TEXTURE_2D on texture unit 0, sampled by a pass of width x height
// pixels at rest (each pixel fetching at its own centre): true when that fetch can only give the
// texel under the pixel, exactly as stored. That holds for a texture of the pass's size whose
// level 0, its base level, keeps red, green and blue in 8 unsigned normalised bits without sRGB
// decoding, filtered without mipmaps and with no sampler object overriding it. Reads GL state
// only, and raises no GL error.
bool inputHandsOverPlainTexels(GLint width, GLint height);

}  // namespace fractalume
