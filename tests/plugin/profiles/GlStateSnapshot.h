// The GL state of a host around a plugin call: bindings, viewport, clear colour and the
// switches a plugin might flip, to tell whether a call left any of it changed.
#pragma once

#include <array>
#include <string>

#include "host/GlApi.h"

namespace fractalume::profile_test {

struct GlStateSnapshot {
    GLint drawFramebuffer = 0, readFramebuffer = 0, program = 0, vertexArray = 0, arrayBuffer = 0;
    GLint activeTexture = 0, texture0 = 0, texture1 = 0;
    std::array<GLint, 4> viewport{};
    std::array<GLfloat, 4> clearColour{};
    GLboolean blend = GL_FALSE, depthTest = GL_FALSE, cullFace = GL_FALSE;

    static GlStateSnapshot now();
    bool operator==(const GlStateSnapshot& other) const;
    std::string describe() const;
};

// Sets every field of the snapshot to something a plugin would not choose by chance.
void setDistinctiveState(GLuint framebuffer, GLuint program, GLuint vertexArray, GLuint buffer, GLuint texture0,
                         GLuint texture1);

}  // namespace fractalume::profile_test
