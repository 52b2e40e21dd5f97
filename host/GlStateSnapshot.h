// The GL state a host hands to a plugin's frame and expects back from it, read in one place: the
// bindings, the viewport, the clear colour and the switches a plugin might flip. `check`, the
// render tests and the fuzzer hold a frame to the same contract (frameExitTerms).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "host/GlApi.h"
#include "host/PixelRect.h"

namespace fractalume::host {

struct GlStateSnapshot {
    GLint drawFramebuffer = 0, readFramebuffer = 0, program = 0, vertexArray = 0, arrayBuffer = 0;
    GLint activeTexture = 0, texture0 = 0, texture1 = 0;
    std::array<GLint, 4> viewport{};
    std::array<GLfloat, 4> clearColour{};
    GLboolean blend = GL_FALSE, depthTest = GL_FALSE, cullFace = GL_FALSE, scissorTest = GL_FALSE;

    // Reads the state of the current context; leaves it as it was.
    static GlStateSnapshot now();
    bool operator==(const GlStateSnapshot& other) const;
    bool operator!=(const GlStateSnapshot& other) const { return !(*this == other); }
    std::string describe() const;
};

// One term of the contract: its name ("program 0"), whether it held, and what was seen if not.
struct GlStateTerm {
    std::string name;
    bool held = true;
    std::string seen;
};

// What a host gets back from a frame drawn into `framebuffer` through `viewport`: that framebuffer
// bound for drawing and reading, the viewport as given, no program and no vertex array bound,
// texture unit 0 active, and depth test, face culling, blending and scissor test off.
std::vector<GlStateTerm> frameExitTerms(const GlStateSnapshot& after, GLuint framebuffer, const PixelRect& viewport);

// The terms that did not hold, as "name (seen)" joined by ", "; empty when all held.
std::string brokenTerms(const std::vector<GlStateTerm>& terms);

}  // namespace fractalume::host
