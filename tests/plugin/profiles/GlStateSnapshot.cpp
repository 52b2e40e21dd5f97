/*
 * Reads selected GL state from the current context into a value that can be compared and printed,
 * and can first set that state to unusual values. A check sets the state, takes a reading with
 * now(), makes the plugin call, takes a second reading and compares the two, printing both through
 * describe() if they differ. Every GL call here acts on whichever context is current, so both
 * readings have to come from the same one.
 */
#include "tests/plugin/profiles/GlStateSnapshot.h"

#include <sstream>

namespace fractalume::profile_test {

GlStateSnapshot GlStateSnapshot::now() {
    GlStateSnapshot s;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &s.drawFramebuffer);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &s.readFramebuffer);
    glGetIntegerv(GL_CURRENT_PROGRAM, &s.program);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &s.vertexArray);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &s.arrayBuffer);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &s.activeTexture);
    // GL reports the 2D texture binding of the active unit only, so reading units 0 and 1 means
    // switching units. The host's unit is kept here and put back below; otherwise taking a
    // snapshot would itself change the state being checked.
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &s.texture0);
    glActiveTexture(GL_TEXTURE1);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &s.texture1);
    glActiveTexture(static_cast<GLenum>(active));
    glGetIntegerv(GL_VIEWPORT, s.viewport.data());
    glGetFloatv(GL_COLOR_CLEAR_VALUE, s.clearColour.data());
    s.blend = glIsEnabled(GL_BLEND);
    s.depthTest = glIsEnabled(GL_DEPTH_TEST);
    s.cullFace = glIsEnabled(GL_CULL_FACE);
    return s;
}

bool GlStateSnapshot::operator==(const GlStateSnapshot& o) const {
    return drawFramebuffer == o.drawFramebuffer && readFramebuffer == o.readFramebuffer && program == o.program &&
           vertexArray == o.vertexArray && arrayBuffer == o.arrayBuffer && activeTexture == o.activeTexture &&
           texture0 == o.texture0 && texture1 == o.texture1 && viewport == o.viewport && clearColour == o.clearColour &&
           blend == o.blend && depthTest == o.depthTest && cullFace == o.cullFace;
}

std::string GlStateSnapshot::describe() const {
    std::ostringstream out;
    // The active unit is printed in hex to match the GL headers, so GL_TEXTURE3 shows as 0x84c3.
    // The switches are cast to int because a GLboolean is a character type and would be streamed
    // as a raw character.
    out << "draw framebuffer " << drawFramebuffer << ", read framebuffer " << readFramebuffer << ", program " << program
        << ", vertex array " << vertexArray << ", array buffer " << arrayBuffer << ", active texture 0x" << std::hex
        << activeTexture << std::dec << ", textures " << texture0 << "/" << texture1 << ", viewport " << viewport[0]
        << " " << viewport[1] << " " << viewport[2] << " " << viewport[3] << ", clear colour " << clearColour[0] << " "
        << clearColour[1] << " " << clearColour[2] << " " << clearColour[3] << ", blend " << int(blend)
        << ", depth test " << int(depthTest) << ", cull face " << int(cullFace);
    return out.str();
}

void setDistinctiveState(GLuint framebuffer, GLuint program, GLuint vertexArray, GLuint buffer, GLuint texture0,
                         GLuint texture1) {
    // Binding to GL_FRAMEBUFFER sets the draw and the read binding together, which covers two
    // snapshot fields.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glUseProgram(program);
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, texture1);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture0);
    // Unit 3 stays active although the textures sit on units 0 and 1, so a call that ends on
    // either of those units shows up as a change.
    glActiveTexture(GL_TEXTURE3);
    glViewport(3, 5, 40, 30);
    glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    glEnable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
}

}  // namespace fractalume::profile_test
