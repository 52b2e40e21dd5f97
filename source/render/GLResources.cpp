// The GL objects an instance renders with: both programs, their shaders and the quad.
// Nothing is read back from GL: a shader that fails to compile shows only in the output.
#include "source/plugin/QIRVFractalume.h"
#include "source/shaders/Shaders.h"

namespace {
// Lower left, lower right, upper left, upper right: one triangle strip over the viewport.
const GLfloat quadVertices[8] = {-1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};
}  // namespace

FFResult QIRVFractalume::InitGL(const FFGLViewportStruct* /*viewport*/) {
    quadVertexShader = glCreateShader(GL_VERTEX_SHADER);
    effectFragmentShader = glCreateShader(GL_FRAGMENT_SHADER);
    glShaderSource(quadVertexShader, 1, &fractalume::quadVertexSource, nullptr);
    glShaderSource(effectFragmentShader, 1, &fractalume::effectFragmentSource, nullptr);
    glCompileShader(quadVertexShader);
    glCompileShader(effectFragmentShader);

    effectProgram = glCreateProgram();
    glAttachShader(effectProgram, quadVertexShader);
    glAttachShader(effectProgram, effectFragmentShader);
    // Location 0 in both programs lets one vertex array feed either.
    glBindAttribLocation(effectProgram, 0, "aPos");
    glLinkProgram(effectProgram);

    copyFragmentShader = glCreateShader(GL_FRAGMENT_SHADER);
    glShaderSource(copyFragmentShader, 1, &fractalume::copyFragmentSource, nullptr);
    glCompileShader(copyFragmentShader);

    copyProgram = glCreateProgram();
    glAttachShader(copyProgram, quadVertexShader);
    glAttachShader(copyProgram, copyFragmentShader);
    glBindAttribLocation(copyProgram, 0, "aPos");
    glLinkProgram(copyProgram);

    glGenVertexArrays(1, &quadVertexArray);
    glBindVertexArray(quadVertexArray);
    glGenBuffers(1, &quadVertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, quadVertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(quadVertices), quadVertices, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindVertexArray(0);

    return FF_SUCCESS;
}

FFResult QIRVFractalume::DeInitGL() {
    glDeleteVertexArrays(1, &quadVertexArray);
    glDeleteBuffers(1, &quadVertexBuffer);
    // Programs first, so the shaders are no longer attached when they are deleted.
    glDeleteProgram(effectProgram);
    glDeleteProgram(copyProgram);
    glDeleteShader(quadVertexShader);
    glDeleteShader(effectFragmentShader);
    glDeleteShader(copyFragmentShader);
    if (feedbackFramebuffers[0] != 0) {
        glDeleteFramebuffers(2, feedbackFramebuffers);
    }
    if (feedbackTextures[0] != 0) {
        glDeleteTextures(2, feedbackTextures);
    }
    return FF_SUCCESS;
}

void QIRVFractalume::DrawQuad() {
    glBindVertexArray(quadVertexArray);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindVertexArray(0);
}
