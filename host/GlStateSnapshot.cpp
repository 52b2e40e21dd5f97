/*
 * Captures GL state into a plain value that can be compared, printed or checked against what a
 * frame must leave behind. Only now() talks to GL and needs a current context; the rest works on
 * the captured numbers. For a check, the snapshot goes through frameExitTerms, which yields one
 * term per condition, and brokenTerms then reduces those to a message.
 */
#include "host/GlStateSnapshot.h"

#include <sstream>

namespace fractalume::host {

GlStateSnapshot GlStateSnapshot::now() {
    GlStateSnapshot s;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &s.drawFramebuffer);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &s.readFramebuffer);
    glGetIntegerv(GL_CURRENT_PROGRAM, &s.program);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &s.vertexArray);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &s.arrayBuffer);
    // Must be read before the switches below, which overwrite the active unit.
    glGetIntegerv(GL_ACTIVE_TEXTURE, &s.activeTexture);
    // GL_TEXTURE_BINDING_2D answers for the active unit only, so each unit is selected before its
    // query.
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &s.texture0);
    glActiveTexture(GL_TEXTURE1);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &s.texture1);
    // Puts the caller's unit back; without this, taking a snapshot would itself change the state
    // it reports.
    glActiveTexture(static_cast<GLenum>(s.activeTexture));
    glGetIntegerv(GL_VIEWPORT, s.viewport.data());
    glGetFloatv(GL_COLOR_CLEAR_VALUE, s.clearColour.data());
    s.blend = glIsEnabled(GL_BLEND);
    s.depthTest = glIsEnabled(GL_DEPTH_TEST);
    s.cullFace = glIsEnabled(GL_CULL_FACE);
    s.scissorTest = glIsEnabled(GL_SCISSOR_TEST);
    return s;
}

// Clear colours are compared exactly, with no tolerance, so both snapshots should come from GL's
// own readback.
bool GlStateSnapshot::operator==(const GlStateSnapshot& o) const {
    return drawFramebuffer == o.drawFramebuffer && readFramebuffer == o.readFramebuffer && program == o.program &&
           vertexArray == o.vertexArray && arrayBuffer == o.arrayBuffer && activeTexture == o.activeTexture &&
           texture0 == o.texture0 && texture1 == o.texture1 && viewport == o.viewport && clearColour == o.clearColour &&
           blend == o.blend && depthTest == o.depthTest && cullFace == o.cullFace && scissorTest == o.scissorTest;
}

std::string GlStateSnapshot::describe() const {
    std::ostringstream out;
    // std::hex stays in force on a stream, so std::dec follows the texture unit; otherwise the
    // later integers would print in hex too.
    out << "draw framebuffer " << drawFramebuffer << ", read framebuffer " << readFramebuffer << ", program " << program
        << ", vertex array " << vertexArray << ", array buffer " << arrayBuffer << ", active texture 0x" << std::hex
        << activeTexture << std::dec << ", textures " << texture0 << "/" << texture1 << ", viewport " << viewport[0]
        << " " << viewport[1] << " " << viewport[2] << " " << viewport[3] << ", clear colour " << clearColour[0] << " "
        << clearColour[1] << " " << clearColour[2] << " " << clearColour[3] << ", blend " << int(blend)
        << ", depth test " << int(depthTest) << ", cull face " << int(cullFace) << ", scissor test "
        << int(scissorTest);
    return out.str();
}

// The array buffer, the two texture bindings and the clear colour are captured but are not part of
// these terms, so a frame may change them and still pass.
std::vector<GlStateTerm> frameExitTerms(const GlStateSnapshot& s, GLuint framebuffer, const PixelRect& viewport) {
    std::vector<GlStateTerm> terms;
    // The text for `seen` is built on every call but kept only when the term failed.
    const auto term = [&](std::string name, bool held, std::string seen) {
        terms.push_back(GlStateTerm{std::move(name), held, held ? std::string() : std::move(seen)});
    };
    // Snapshots hold bindings as signed GLint, so the unsigned name is converted once for both
    // comparisons.
    const auto expected = static_cast<GLint>(framebuffer);
    term("framebuffer", s.drawFramebuffer == expected,
         "draw framebuffer " + std::to_string(s.drawFramebuffer) + ", expected " + std::to_string(framebuffer));
    term("read framebuffer", s.readFramebuffer == expected, std::to_string(s.readFramebuffer));
    term("viewport",
         s.viewport[0] == viewport.x && s.viewport[1] == viewport.y && s.viewport[2] == viewport.width &&
             s.viewport[3] == viewport.height,
         std::to_string(s.viewport[0]) + "," + std::to_string(s.viewport[1]) + " " + std::to_string(s.viewport[2]) +
             "x" + std::to_string(s.viewport[3]));
    term("program 0", s.program == 0, "program " + std::to_string(s.program));
    term("VAO 0", s.vertexArray == 0, "VAO " + std::to_string(s.vertexArray));
    // The unit enums are consecutive, so GL_TEXTURE1 left active reads "unit 1".
    term("unit 0", s.activeTexture == GL_TEXTURE0, "unit " + std::to_string(s.activeTexture - GL_TEXTURE0));
    term("depth test off", !s.depthTest, "enabled");
    term("culling off", !s.cullFace, "enabled");
    term("blending off", !s.blend, "enabled");
    term("scissor off", !s.scissorTest, "enabled");
    return terms;
}

// With program 5 still bound and blending on, the result is "program 0 (program 5), blending off
// (enabled)". The separator is added only once something has been written, so none leads the text.
std::string brokenTerms(const std::vector<GlStateTerm>& terms) {
    std::string broken;
    for (const auto& term : terms)
        if (!term.held)
            broken += (broken.empty() ? "" : ", ") + term.name + " (" + term.seen + ")";
    return broken;
}

}  // namespace fractalume::host
