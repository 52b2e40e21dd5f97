/*
 * Counts the live GL objects by asking about each name in a range, and formats the counts for
 * failure messages.
 */
#include "tests/support/LiveGlObjects.h"

namespace fractalume::test_support {

std::string LiveGlObjects::describe() const {
    return "textures " + std::to_string(textures) + ", framebuffers " + std::to_string(framebuffers) + ", programs " +
           std::to_string(programs) + ", shaders " + std::to_string(shaders) + ", buffers " + std::to_string(buffers) +
           ", vertex arrays " + std::to_string(vertexArrays);
}

LiveGlObjects countLiveGlObjects(GLuint maxName) {
    LiveGlObjects live;
    // Starts at 1 because 0 names no object. One number can count for several kinds, since
    // textures and buffers, for example, have separate names; programs and shaders share theirs.
    for (GLuint name = 1; name <= maxName; ++name) {
        live.textures += glIsTexture(name) ? 1 : 0;
        live.framebuffers += glIsFramebuffer(name) ? 1 : 0;
        live.programs += glIsProgram(name) ? 1 : 0;
        live.shaders += glIsShader(name) ? 1 : 0;
        live.buffers += glIsBuffer(name) ? 1 : 0;
        live.vertexArrays += glIsVertexArray(name) ? 1 : 0;
    }
    return live;
}

}  // namespace fractalume::test_support
