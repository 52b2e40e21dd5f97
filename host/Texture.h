// A 2D texture owned by the host side, with its size and storage format.
#pragma once

#include "host/Expected.h"
#include "host/GlObject.h"

namespace fractalume::host {

enum class PixelFormat {
    RGBA8,    // 8 bits per channel, normalised
    RGBA32F,  // 32-bit float per channel
};

struct SamplerSettings {
    GLint minFilter = GL_LINEAR;
    GLint magFilter = GL_LINEAR;
    GLint wrapS = GL_CLAMP_TO_EDGE;
    GLint wrapT = GL_CLAMP_TO_EDGE;
};

class Texture {
public:
    // pixels: width * height RGBA texels in GL row order (bottom row first), bytes for RGBA8 and
    // floats for RGBA32F; null leaves the contents undefined. Use the helpers in
    // TextureTransfer.h to upload an Image, which is stored top row first.
    static Expected<Texture> create(int width, int height, PixelFormat format, const void* pixels = nullptr,
                                    const SamplerSettings& sampler = {});

    GLuint name() const { return name_.get(); }
    int width() const { return width_; }
    int height() const { return height_; }
    PixelFormat format() const { return format_; }

    void setSampler(const SamplerSettings& sampler);

private:
    Texture(TextureName name, int width, int height, PixelFormat format)
        : name_(std::move(name)), width_(width), height_(height), format_(format) {}

    TextureName name_;
    int width_ = 0;
    int height_ = 0;
    PixelFormat format_ = PixelFormat::RGBA8;
};

}  // namespace fractalume::host
