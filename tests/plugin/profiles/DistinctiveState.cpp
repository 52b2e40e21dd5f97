/*
 * Puts the current GL context into a recognisable state, so that a later comparison shows what a
 * call changed.
 */
#include "tests/plugin/profiles/DistinctiveState.h"

namespace fractalume::profile_test {

void setDistinctiveState(GLuint framebuffer, GLuint program, GLuint vertexArray, GLuint buffer, GLuint texture0,
                         GLuint texture1) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glUseProgram(program);
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, texture1);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture0);
    // Texture binds act on the active unit, so unit 3 is selected after them and differs from both
    // units used.
    glActiveTexture(GL_TEXTURE3);
    glViewport(3, 5, 40, 30);
    glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    glEnable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
}

}  // namespace fractalume::profile_test
