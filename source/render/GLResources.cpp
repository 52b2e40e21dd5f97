// The GL objects an instance renders with: the effect program (and on a software renderer its
// specialisations), the copy program, their shaders and the quad.
// The shaders are compiled in the GLSL dialect of the context current at InitGL. A shader that
// does not compile or a program that does not link fails the instantiation: one line goes to
// the host's log, and every object made so far is deleted again.
#include <cstdio>
#include <string>

#include "sdk/ffgl/FFGLLog.h"
#include "source/plugin/QIRVFractalume.h"
#include "source/render/EffectVariants.h"
#include "source/render/ProgramPath.h"
#include "source/shaders/Shaders.h"

using fractalume::ShaderDialect;
using fractalume::ShaderStage;

namespace {
// Lower left, lower right, upper left, upper right: one triangle strip over the viewport.
const GLfloat quadVertices[8] = {-1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};

// More than a line of the host's log can hold; LogToHost cuts what does not fit.
constexpr GLsizei kInfoLogBytes = 1024;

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

void logBuildFailure(const char* what, ShaderDialect dialect, const char* failure, const char* infoLog) {
    char line[kInfoLogBytes + 128];
    std::snprintf(line, sizeof(line), "QIRV Fractalume: the %s (%s) %s: %s", what, fractalume::dialectName(dialect),
                  failure, infoLog[0] != '\0' ? infoLog : "the driver gave no log");
    LogToHost(line);
}

bool compiled(GLuint shader, const char* what, ShaderDialect dialect) {
    GLint status = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status == GL_TRUE) {
        return true;
    }
    char infoLog[kInfoLogBytes] = "";
    glGetShaderInfoLog(shader, kInfoLogBytes, nullptr, infoLog);
    logBuildFailure(what, dialect, "does not compile", infoLog);
    return false;
}

bool linked(GLuint program, const char* what, ShaderDialect dialect) {
    GLint status = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    if (status == GL_TRUE) {
        return true;
    }
    char infoLog[kInfoLogBytes] = "";
    glGetProgramInfoLog(program, kInfoLogBytes, nullptr, infoLog);
    logBuildFailure(what, dialect, "does not link", infoLog);
    return false;
}

void giveSource(GLuint shader, const std::string& text) {
    const char* whole = text.c_str();
    glShaderSource(shader, 1, &whole, nullptr);
}

// Location 0 for aPos in every program lets one vertex array feed any of them; a 1.50 program also
// names the output that colour number 0 receives.
void bindLocations(GLuint program, ShaderDialect dialect) {
    glBindAttribLocation(program, 0, "aPos");
    if (dialect == ShaderDialect::Glsl150) {
        glBindFragDataLocation(program, 0, fractalume::fragmentOutputName);
    }
}
}  // namespace

FFResult QIRVFractalume::InitGL(const FFGLViewportStruct* /*viewport*/) {
    if (!framebufferAndVertexArrayObjectsLoaded()) {
        return FF_FAIL;
    }
    const ShaderDialect dialect = isCoreProfileContext() ? ShaderDialect::Glsl150 : ShaderDialect::Glsl120;
    specialised = fractalume::useSpecialisedPrograms();
    // Every program before the quad: a refused one then leaves the host's bindings untouched.
    if (!BuildPrograms(dialect) || (specialised && !BuildSpecialisedPrograms(dialect))) {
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

    if (specialised) {
        WarmUpEffectPrograms();
    }
    glBindVertexArray(static_cast<GLuint>(hostVertexArray));
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(hostArrayBuffer));
    return FF_SUCCESS;
}

bool QIRVFractalume::BuildSpecialisedPrograms(ShaderDialect dialect) {
    std::string texts[kSpecialisedProgramCount];
    try {
        for (int index = 0; index < kSpecialisedProgramCount; ++index) {
            texts[index] = fractalume::assembleShaderSource(
                dialect, ShaderStage::Fragment,
                fractalume::variantDefines(fractalume::kEffectVariants[index].restingStages),
                fractalume::effectFragmentSource);
        }
    } catch (...) {
        return false;
    }
    for (int index = 0; index < kSpecialisedProgramCount; ++index) {
        char what[96];
        std::snprintf(what, sizeof what, "effect fragment shader for %s", fractalume::kEffectVariants[index].name);
        GLuint& shader = specialisedFragmentShaders[index];
        shader = glCreateShader(GL_FRAGMENT_SHADER);
        giveSource(shader, texts[index]);
        glCompileShader(shader);
        if (!compiled(shader, what, dialect)) {
            return false;
        }
        GLuint& program = specialisedPrograms[index];
        program = glCreateProgram();
        glAttachShader(program, quadVertexShader);
        glAttachShader(program, shader);
        bindLocations(program, dialect);
        glLinkProgram(program);
        std::snprintf(what, sizeof what, "effect program for %s", fractalume::kEffectVariants[index].name);
        if (!linked(program, what, dialect)) {
            return false;
        }
    }
    return true;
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
    for (int index = 0; index < kSpecialisedProgramCount; ++index) {
        glDeleteProgram(specialisedPrograms[index]);
        specialisedPrograms[index] = 0;
    }
    glDeleteShader(quadVertexShader);
    glDeleteShader(effectFragmentShader);
    glDeleteShader(copyFragmentShader);
    for (int index = 0; index < kSpecialisedProgramCount; ++index) {
        glDeleteShader(specialisedFragmentShaders[index]);
        specialisedFragmentShaders[index] = 0;
    }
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
    glBindVertexArray(quadVertexArray);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindVertexArray(0);
}
