/*
 * Compiles a vertex and a fragment source, links them into one program and hands it over only once
 * GL reports success at each step. A failed step returns at once with GL's own log in the error,
 * so a broken fragment shader is reported only if the vertex shader compiled. Everything here
 * needs a current GL context.
 */
#include "host/ShaderProgram.h"

namespace fractalume::host {
namespace {

std::string shaderLog(GLuint shader) {
    // The length GL reports includes the terminating NUL, and 0 means there is no log, so the
    // string is sized to hold the terminator as well.
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::string log(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0)
        glGetShaderInfoLog(shader, length, nullptr, log.data());
    // The NUL that GL wrote lies inside the string and would end up in the error message. A log of
    // "bad", newline, NUL (length 5) is cut to "bad".
    while (!log.empty() && (log.back() == '\0' || log.back() == '\n'))
        log.pop_back();
    return log;
}

std::string programLog(GLuint program) {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::string log(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0)
        glGetProgramInfoLog(program, length, nullptr, log.data());
    while (!log.empty() && (log.back() == '\0' || log.back() == '\n'))
        log.pop_back();
    return log;
}

Expected<ShaderName> compile(GLenum stage, const std::string& source) {
    ShaderName shader(glCreateShader(stage));
    const char* text = source.c_str();
    // The null length array makes GL read up to the first NUL, so a source with an embedded NUL
    // ends there.
    glShaderSource(shader.get(), 1, &text, nullptr);
    glCompileShader(shader.get());
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader.get(), GL_COMPILE_STATUS, &compiled);
    if (compiled != GL_TRUE) {
        const char* which = stage == GL_VERTEX_SHADER ? "vertex" : "fragment";
        return Error{std::string(which) + " shader does not compile: " + shaderLog(shader.get())};
    }
    return shader;
}

}  // namespace

Expected<ShaderProgram> ShaderProgram::build(const std::string& vertexSource, const std::string& fragmentSource,
                                             const std::vector<AttributeBinding>& attributes) {
    auto vertex = compile(GL_VERTEX_SHADER, vertexSource);
    if (!vertex)
        return Error{vertex.error()};
    auto fragment = compile(GL_FRAGMENT_SHADER, fragmentSource);
    if (!fragment)
        return Error{fragment.error()};

    ProgramName program(glCreateProgram());
    glAttachShader(program.get(), vertex->get());
    glAttachShader(program.get(), fragment->get());
    // A binding takes effect only at the next link, so this loop has to run before glLinkProgram.
    for (const auto& attribute : attributes)
        glBindAttribLocation(program.get(), attribute.location, attribute.name.c_str());
    glLinkProgram(program.get());
    GLint linked = GL_FALSE;
    glGetProgramiv(program.get(), GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE)
        return Error{"program does not link: " + programLog(program.get())};
    // The shaders stay attached; deleting them now only flags them, GL frees them with the program.
    return ShaderProgram(std::move(program));
}

GLint ShaderProgram::uniformLocation(const char* uniform) const {
    return glGetUniformLocation(program_.get(), uniform);
}

}  // namespace fractalume::host
