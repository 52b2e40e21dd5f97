/*
 * Holds the steps every program build shares: a caller gives a shader its source, compiles and
 * checks it, then binds locations before linking and checks the link. Both checks pass failures to
 * one logging helper and leave deleting the object to the caller.
 */
#include "source/render/ShaderBuild.h"

#include <cstdio>

#include "sdk/ffgl/FFGLLog.h"

namespace fractalume {
namespace {

// More than a line of the host's log can hold; LogToHost cuts what does not fit.
constexpr GLsizei kInfoLogBytes = 1024;

void logBuildFailure(const char* what, ShaderDialect dialect, const char* failure, const char* infoLog) {
    char line[kInfoLogBytes + 128];
    std::snprintf(line, sizeof(line), "QIRV Fractalume: the %s (%s) %s: %s", what, dialectName(dialect), failure,
                  infoLog[0] != '\0' ? infoLog : "the driver gave no log");
    LogToHost(line);
}

}  // namespace

bool compiled(GLuint shader, const char* what, ShaderDialect dialect) {
    GLint status = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status == GL_TRUE) {
        return true;
    }
    // Starts empty, so a driver that writes nothing still yields the fallback text.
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
    // With null lengths GL reads up to the terminating zero; it copies the text, so the string
    // need not outlive the call.
    glShaderSource(shader, 1, &whole, nullptr);
}

void bindLocations(GLuint program, ShaderDialect dialect) {
    glBindAttribLocation(program, 0, "aPos");
    // GLSL 1.20 has no user-declared fragment outputs, so there is no name to bind.
    if (dialect == ShaderDialect::Glsl150) {
        glBindFragDataLocation(program, 0, fragmentOutputName);
    }
}

}  // namespace fractalume
