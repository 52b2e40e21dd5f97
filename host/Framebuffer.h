// An offscreen render target: a framebuffer object with one colour texture of its own size.
#pragma once

#include "host/Expected.h"
#include "host/GlObject.h"
#include "host/PixelRect.h"
#include "host/Texture.h"

namespace fractalume::host {

class Framebuffer {
public:
    // The colour texture samples with GL_NEAREST, so that reading it back as an input shows
    // exactly the stored texels.
    static Expected<Framebuffer> create(int width, int height, PixelFormat format = PixelFormat::RGBA8);

    GLuint name() const { return name_.get(); }
    const Texture& colorTexture() const { return color_; }
    int width() const { return color_.width(); }
    int height() const { return color_.height(); }
    PixelFormat format() const { return color_.format(); }
    PixelRect rect() const { return PixelRect{0, 0, width(), height()}; }

    // Binds it to GL_FRAMEBUFFER and sets the viewport to all of it.
    void bind() const;

private:
    Framebuffer(FramebufferName name, Texture color) : name_(std::move(name)), color_(std::move(color)) {}

    FramebufferName name_;
    Texture color_;
};

}  // namespace fractalume::host
