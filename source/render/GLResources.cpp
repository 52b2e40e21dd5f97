// The GL objects an instance renders with: the effect program (and on a software renderer its
// specialisations), the copy program, their shaders and the quad.
// Nothing is read back from GL: a shader that fails to compile shows only in the output.
#include <string>

#include "source/plugin/QIRVFractalume.h"
#include "source/render/EffectVariants.h"
#include "source/render/ProgramPath.h"
#include "source/shaders/Shaders.h"

namespace {
// Lower left, lower right, upper left, upper right: one triangle strip over the viewport.
const GLfloat quadVertices[8] = {-1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};

void compileEffectFragment(GLuint shader, const char* defines) {
    const char* const parts[3] = {fractalume::effectFragmentPrologue, defines, fractalume::effectFragmentBody};
    glShaderSource(shader, 3, parts, nullptr);
    glCompileShader(shader);
}

GLuint linkProgram(GLuint vertexShader, GLuint fragmentShader) {
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertexShader);
    glAttachShader(program, fragmentShader);
    // Location 0 in every program lets one vertex array feed any of them.
    glBindAttribLocation(program, 0, "aPos");
    glLinkProgram(program);
    return program;
}
}  // namespace

FFResult QIRVFractalume::InitGL(const FFGLViewportStruct* /*viewport*/) {
    quadVertexShader = glCreateShader(GL_VERTEX_SHADER);
    effectFragmentShader = glCreateShader(GL_FRAGMENT_SHADER);
    glShaderSource(quadVertexShader, 1, &fractalume::quadVertexSource, nullptr);
    glCompileShader(quadVertexShader);
    compileEffectFragment(effectFragmentShader, "");
    effectProgram = linkProgram(quadVertexShader, effectFragmentShader);

    copyFragmentShader = glCreateShader(GL_FRAGMENT_SHADER);
    glShaderSource(copyFragmentShader, 1, &fractalume::copyFragmentSource, nullptr);
    glCompileShader(copyFragmentShader);

    copyProgram = linkProgram(quadVertexShader, copyFragmentShader);

    glGenVertexArrays(1, &quadVertexArray);
    glBindVertexArray(quadVertexArray);
    glGenBuffers(1, &quadVertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, quadVertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(quadVertices), quadVertices, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindVertexArray(0);

    specialised = fractalume::useSpecialisedPrograms();
    if (specialised) {
        BuildSpecialisedPrograms();
        WarmUpEffectPrograms();
    }
    return FF_SUCCESS;
}

void QIRVFractalume::BuildSpecialisedPrograms() {
    for (int index = 0; index < kSpecialisedProgramCount; ++index) {
        const std::string defines = fractalume::variantDefines(fractalume::kEffectVariants[index].restingStages);
        specialisedFragmentShaders[index] = glCreateShader(GL_FRAGMENT_SHADER);
        compileEffectFragment(specialisedFragmentShaders[index], defines.c_str());
        specialisedPrograms[index] = linkProgram(quadVertexShader, specialisedFragmentShaders[index]);
    }
}

FFResult QIRVFractalume::DeInitGL() {
    glDeleteVertexArrays(1, &quadVertexArray);
    glDeleteBuffers(1, &quadVertexBuffer);
    // Programs first, so the shaders are no longer attached when they are deleted.
    glDeleteProgram(effectProgram);
    glDeleteProgram(copyProgram);
    for (int index = 0; index < kSpecialisedProgramCount; ++index) {
        glDeleteProgram(specialisedPrograms[index]);
        specialisedPrograms[index] = 0;
    }
    glDeleteShader(quadVertexShader);
    glDeleteShader(effectFragmentShader);
    for (int index = 0; index < kSpecialisedProgramCount; ++index) {
        glDeleteShader(specialisedFragmentShaders[index]);
        specialisedFragmentShaders[index] = 0;
    }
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
