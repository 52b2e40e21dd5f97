// The one draw of the full-screen quad, for the instance's passes and the warm-up alike.
#pragma once

#include <glad/gl.h>

namespace fractalume {

// Draws the quad recorded in `vertexArray` as one triangle strip with whatever program,
// textures, framebuffer and viewport are current, and leaves vertex array 0 bound.
inline void DrawQuadWith(GLuint vertexArray) {
    glBindVertexArray(vertexArray);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindVertexArray(0);
}

}  // namespace fractalume
