/*
 * Builds a complete shader text by joining three pieces: a prologue picked by dialect and stage,
 * the caller's defines, and the shared body. The prologue has to come first because GLSL allows
 * only white space and comments before #version, which the defines would violate.
 */
#include "source/shaders/Shaders.h"

namespace fractalume {
namespace {

const char* const vertexPrologue120 =
    "\n#version 120\n"
    "#define STAGE_IN attribute\n"
    "#define STAGE_OUT varying\n";

// GLSL 1.20 has gl_FragColor built in, so fragColour is a plain alias here; the 1.50 prologue has
// to declare an output.
const char* const fragmentPrologue120 =
    "\n#version 120\n"
    "#define STAGE_IN varying\n"
    "#define SAMPLE_TEXTURE texture2D\n"
    "#define fragColour gl_FragColor\n";

const char* const vertexPrologue150 =
    "\n#version 150\n"
    "#define STAGE_IN in\n"
    "#define STAGE_OUT out\n";

const char* const fragmentPrologue150 =
    "\n#version 150\n"
    "#define STAGE_IN in\n"
    "#define SAMPLE_TEXTURE texture\n"
    "out vec4 fragColour;\n";

const char* prologue(ShaderDialect dialect, ShaderStage stage) {
    if (dialect == ShaderDialect::Glsl150) {
        return stage == ShaderStage::Vertex ? vertexPrologue150 : fragmentPrologue150;
    }
    return stage == ShaderStage::Vertex ? vertexPrologue120 : fragmentPrologue120;
}

}  // namespace

const char* const fragmentOutputName = "fragColour";

const char* dialectName(ShaderDialect dialect) {
    return dialect == ShaderDialect::Glsl150 ? "GLSL 1.50" : "GLSL 1.20";
}

std::string assembleShaderSource(ShaderDialect dialect, ShaderStage stage, std::string_view defines, const char* body) {
    std::string text(prologue(dialect, stage));
    text.append(defines);
    text.append(body);
    return text;
}

}  // namespace fractalume
