// The GL objects an instance renders with: the effect program (and on a software renderer its
// specialisations), the copy program, their shaders and the quad.
// The shaders are compiled in the GLSL dialect of the context current at InitGL. A shader that
// does not compile or a program that does not link fails the instantiation: one line goes to
// the host's log, and every object made so far is deleted again.
#include <cstdio>
#include <new>
#include <string>

#include "sdk/ffgl/FFGLLog.h"
#include "source/plugin/QIRVFractalume.h"
#include "source/render/ProgramPath.h"
#include "source/render/QuadDraw.h"
#include "source/render/ShaderBuild.h"
#include "source/render/SpecialisedPrograms.h"
#include "source/shaders/Shaders.h"

using fractalume::bindLocations;
using fractalume::compiled;
using fractalume::giveSource;
using fractalume::linked;
using fractalume::ShaderDialect;
using fractalume::ShaderStage;

namespace {
// Lower left, lower right, upper left, upper right: one triangle strip over the viewport.
const GLfloat quadVertices[8] = {-1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};

// A core profile is GL 3.2 or later with the core bit in its profile mask. The version comes
// from the version string: a 2.x context knows no GL_MAJOR_VERSION and would be left an error.
bool isCoreProfileContext() {
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    int major = 0;
    int minor = 0;
    if (version == nullptr || std::sscanf(version, "%d.%d", &major, &minor) != 2) {
        return false;
    }
    if (major < 3 || (major == 3 && minor < 2)) {
        return false;
    }
    GLint profileMask = 0;
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profileMask);
    return (profileMask & GL_CONTEXT_CORE_PROFILE_BIT) != 0;
}

// Framebuffer and vertex array objects are core from GL 3.0 on. The loader resolved the entry
// points of the first context's version only, so an older first context leaves them unset, and a
// call through one would end the host's process.
bool framebufferAndVertexArrayObjectsLoaded() {
    if (GLAD_GL_VERSION_3_0) {
        return true;
    }
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    char line[160];
    std::snprintf(line, sizeof(line),
                  "QIRV Fractalume: needs OpenGL 3.0 or later (framebuffer and vertex array objects); the first "
                  "context offered %s",
                  version != nullptr ? version : "no version");
    LogToHost(line);
    return false;
}

}  // namespace

FFResult QIRVFractalume::InitGL(const FFGLViewportStruct* /*viewport*/) {
    if (!framebufferAndVertexArrayObjectsLoaded()) {
        return FF_FAIL;
    }
    const ShaderDialect dialect = isCoreProfileContext() ? ShaderDialect::Glsl150 : ShaderDialect::Glsl120;
    // Without the memory for them, the single program draws every frame.
    if (fractalume::useSpecialisedPrograms()) {
        specialisedPrograms = new (std::nothrow) fractalume::SpecialisedPrograms();
    }
    // Every program before the quad: a refused one then leaves the host's bindings untouched.
    if (!BuildPrograms(dialect) || (specialisedPrograms != nullptr && !specialisedPrograms->build(dialect))) {
        ReleaseGLObjects();
        return FF_FAIL;
    }

    // The host's vertex array and array buffer are bound again afterwards: a host that fills
    // "its" bound buffer must not write into the quad.
    GLint hostVertexArray = 0;
    GLint hostArrayBuffer = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &hostVertexArray);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &hostArrayBuffer);
    glGenVertexArrays(1, &quadVertexArray);
    glBindVertexArray(quadVertexArray);
    glGenBuffers(1, &quadVertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, quadVertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(quadVertices), quadVertices, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindVertexArray(0);

    if (specialisedPrograms != nullptr) {
        specialisedPrograms->warmUp({effectProgram, copyProgram, quadVertexArray});
    }
    glBindVertexArray(static_cast<GLuint>(hostVertexArray));
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(hostArrayBuffer));
    return FF_SUCCESS;
}

bool QIRVFractalume::BuildPrograms(ShaderDialect dialect) {
    using fractalume::assembleShaderSource;
    // Assembled before any GL object exists, so that running out of memory leaves nothing behind.
    const std::string vertexText = assembleShaderSource(dialect, ShaderStage::Vertex, {}, fractalume::quadVertexSource);
    const std::string effectText =
        assembleShaderSource(dialect, ShaderStage::Fragment, {}, fractalume::effectFragmentSource);
    const std::string copyText =
        assembleShaderSource(dialect, ShaderStage::Fragment, {}, fractalume::copyFragmentSource);

    quadVertexShader = glCreateShader(GL_VERTEX_SHADER);
    effectFragmentShader = glCreateShader(GL_FRAGMENT_SHADER);
    giveSource(quadVertexShader, vertexText);
    giveSource(effectFragmentShader, effectText);
    glCompileShader(quadVertexShader);
    glCompileShader(effectFragmentShader);
    if (!compiled(quadVertexShader, "quad vertex shader", dialect) ||
        !compiled(effectFragmentShader, "effect fragment shader", dialect)) {
        return false;
    }

    effectProgram = glCreateProgram();
    glAttachShader(effectProgram, quadVertexShader);
    glAttachShader(effectProgram, effectFragmentShader);
    bindLocations(effectProgram, dialect);
    glLinkProgram(effectProgram);
    if (!linked(effectProgram, "effect program", dialect)) {
        return false;
    }

    copyFragmentShader = glCreateShader(GL_FRAGMENT_SHADER);
    giveSource(copyFragmentShader, copyText);
    glCompileShader(copyFragmentShader);
    if (!compiled(copyFragmentShader, "copy fragment shader", dialect)) {
        return false;
    }

    copyProgram = glCreateProgram();
    glAttachShader(copyProgram, quadVertexShader);
    glAttachShader(copyProgram, copyFragmentShader);
    bindLocations(copyProgram, dialect);
    glLinkProgram(copyProgram);
    return linked(copyProgram, "copy program", dialect);
}

FFResult QIRVFractalume::DeInitGL() {
    ReleaseGLObjects();
    return FF_SUCCESS;
}

// Every name goes back to 0 once deleted, so a second call deletes nothing.
void QIRVFractalume::ReleaseGLObjects() {
    // Guarded like the framebuffers: before GL 3.0 the entry point itself may be unset.
    if (quadVertexArray != 0) {
        glDeleteVertexArrays(1, &quadVertexArray);
    }
    glDeleteBuffers(1, &quadVertexBuffer);
    // Programs first, so the shaders are no longer attached when they are deleted.
    glDeleteProgram(effectProgram);
    glDeleteProgram(copyProgram);
    if (specialisedPrograms != nullptr) {
        specialisedPrograms->release();
        delete specialisedPrograms;
        specialisedPrograms = nullptr;
    }
    glDeleteShader(quadVertexShader);
    glDeleteShader(effectFragmentShader);
    glDeleteShader(copyFragmentShader);
    if (feedbackFramebuffers[0] != 0) {
        glDeleteFramebuffers(2, feedbackFramebuffers);
    }
    if (feedbackTextures[0] != 0) {
        glDeleteTextures(2, feedbackTextures);
    }
    quadVertexArray = 0;
    quadVertexBuffer = 0;
    effectProgram = 0;
    copyProgram = 0;
    quadVertexShader = 0;
    effectFragmentShader = 0;
    copyFragmentShader = 0;
    feedbackFramebuffers[0] = feedbackFramebuffers[1] = 0;
    feedbackTextures[0] = feedbackTextures[1] = 0;
    targetWidth = 0;
    targetHeight = 0;
}

void QIRVFractalume::DrawQuad() {
    fractalume::DrawQuadWith(quadVertexArray);
}
