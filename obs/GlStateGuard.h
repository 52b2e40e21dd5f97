// The GL state OBS's graphics device believes is set, saved before the module talks to the FFGL
// plugin and put back afterwards, with any GL error left pending cleared. libobs caches its
// bindings and sets only what it thinks has changed, so a framebuffer, program or texture unit
// left behind by the plugin turns into GL errors and wrong pictures in OBS's next draws.
#pragma once

#include <array>

#include "host/GlApi.h"

namespace fractalume::obs {

class GlStateGuard {
public:
    GlStateGuard();
    ~GlStateGuard();
    GlStateGuard(const GlStateGuard&) = delete;
    GlStateGuard& operator=(const GlStateGuard&) = delete;

private:
    static constexpr int kUnits = 2;

    GLint drawFramebuffer_ = 0, readFramebuffer_ = 0, program_ = 0, vertexArray_ = 0, arrayBuffer_ = 0;
    GLint activeTexture_ = GL_TEXTURE0;
    std::array<GLint, kUnits> textures_{}, samplers_{};
    std::array<GLint, 4> viewport_{}, scissorBox_{};
    GLint blendSourceRgb_ = GL_ONE, blendDestinationRgb_ = GL_ZERO, blendSourceAlpha_ = GL_ONE,
          blendDestinationAlpha_ = GL_ZERO;
    GLboolean blend_ = GL_FALSE, framebufferSrgb_ = GL_FALSE, scissorTest_ = GL_FALSE, depthTest_ = GL_FALSE,
              cullFace_ = GL_FALSE;
};

}  // namespace fractalume::obs
