// Moving pictures between memory and GL without turning them upside down. Images in memory are
// top row first (Image.h); GL's row 0 is the bottom. Every function here converts, so an image
// uploaded and read back unchanged comes back identical, and a texture sampled at v = 1 shows
// the image's top row.
#pragma once

#include "host/Expected.h"
#include "host/Framebuffer.h"
#include "host/Image.h"
#include "host/PixelRect.h"
#include "host/Texture.h"

namespace fractalume::host {

Expected<Texture> uploadImage(const Image& image, const SamplerSettings& sampler = {});
Expected<Texture> uploadFloatImage(const FloatImage& image, const SamplerSettings& sampler = {});

// A float image whose red and green hold each pixel's own texture coordinate at its centre:
// red = u = (x + 0.5) / width, green = v = (row counted from the bottom + 0.5) / height,
// blue 0, alpha 1. Sampling the uploaded texture at (u, v) returns (u, v, 0, 1).
FloatImage makeUvImage(int width, int height);
Expected<Texture> makeUvTexture(int width, int height, const SamplerSettings& sampler = {});

// Reads a rectangle (GL window coordinates, origin at the bottom left) of the given
// framebuffer, 0 meaning the default one, and returns it top row first.
Image readPixels(GLuint framebuffer, const PixelRect& rect);
FloatImage readFloatPixels(GLuint framebuffer, const PixelRect& rect);

// All of a render target, top row first.
Image readFramebuffer(const Framebuffer& framebuffer);
FloatImage readFloatFramebuffer(const Framebuffer& framebuffer);

}  // namespace fractalume::host
