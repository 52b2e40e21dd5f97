// A linked GLSL program built from a vertex and a fragment source, with compile and link logs
// turned into error messages.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "host/Expected.h"
#include "host/GlObject.h"

namespace fractalume::host {

struct AttributeBinding {
    GLuint location;
    std::string name;
};

class ShaderProgram {
public:
    static Expected<ShaderProgram> build(const std::string& vertexSource, const std::string& fragmentSource,
                                         const std::vector<AttributeBinding>& attributes = {});

    GLuint name() const { return program_.get(); }
    // -1 when the program has no active uniform of that name.
    GLint uniformLocation(const char* uniform) const;

private:
    explicit ShaderProgram(ProgramName program) : program_(std::move(program)) {}
    ProgramName program_;
};

}  // namespace fractalume::host
