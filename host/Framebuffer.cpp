/*
 * Builds an offscreen target by creating the colour texture first, then attaching it to a new
 * framebuffer object and checking completeness. Size and format are read from the texture, so they
 * cannot disagree with it.
 */
#include "host/Framebuffer.h"

#include <cstdio>
#include <string>

namespace fractalume::host {

Expected<Framebuffer> Framebuffer::create(int width, int height, PixelFormat format) {
    const SamplerSettings nearest{GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE};
    auto color = Texture::create(width, height, format, nullptr, nearest);
    if (!color)
        return Error{color.error()};

    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    FramebufferName name = genFramebuffer();
    glBindFramebuffer(GL_FRAMEBUFFER, name.get());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color->name(), 0);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    // Restored before the status is examined, so the failure path does not leave the new
    // framebuffer bound.
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        char code[16];
        // GL status codes are usually listed in hexadecimal: 36054 prints as 0x8CD6. Even a full
        // 32-bit value needs 11 bytes with its terminator, within the 16 available.
        std::snprintf(code, sizeof code, "0x%04X", status);
        return Error{"cannot create a " + std::to_string(width) + "x" + std::to_string(height) +
                     " framebuffer: status " + code};
    }
    return Framebuffer(std::move(name), std::move(color).value());
}

void Framebuffer::bind() const {
    glBindFramebuffer(GL_FRAMEBUFFER, name_.get());
    glViewport(0, 0, width(), height());
}

}  // namespace fractalume::host
