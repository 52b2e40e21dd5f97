// GLSL sources of the effect. Each body is written once, in words that a dialect prologue
// defines, so the GLSL 1.20 and GLSL 1.50 forms of a shader cannot drift apart:
//   STAGE_IN        the stage's input qualifier: attribute or varying (1.20), in (1.50)
//   STAGE_OUT       the vertex stage's output qualifier: varying (1.20), out (1.50)
//   SAMPLE_TEXTURE  the 2D texture lookup: texture2D (1.20), texture (1.50)
//   fragColour      the fragment colour: gl_FragColor (1.20), an out variable bound to
//                   colour number 0 (1.50)
// No prologue defines a name that begins with gl_, which GLSL reserves.
#pragma once

#include <string>
#include <string_view>

namespace fractalume {

// Vertex stage shared by both programs: clip-space quad in, vUV (0,0 lower left) out.
extern const char* const quadVertexSource;
// Fragment stage of the effect pass: every warp, the blur, the hue turn and the trails.
extern const char* const effectFragmentSource;
// Fragment stage of the copy pass: the texture as sampled, all four channels.
extern const char* const copyFragmentSource;

// GLSL 1.20 for compatibility and legacy contexts, GLSL 1.50 for core-profile contexts, which
// may refuse 1.20 (every macOS core context does).
enum class ShaderDialect { Glsl120, Glsl150 };
enum class ShaderStage { Vertex, Fragment };

// "GLSL 1.20" or "GLSL 1.50".
const char* dialectName(ShaderDialect dialect);

// Name of the fragment output that a GLSL 1.50 program binds to colour number 0 before linking.
extern const char* const fragmentOutputName;

// The whole text handed to GL: the dialect's prologue for the stage (a newline, the #version
// line and the defines above), then `defines` (whole lines, may be empty), then the body.
std::string assembleShaderSource(ShaderDialect dialect, ShaderStage stage, std::string_view defines, const char* body);

}  // namespace fractalume
