// GLSL sources of the effect, null-terminated texts.
#pragma once

namespace fractalume {

// Vertex stage shared by both programs: clip-space quad in, vUV (0,0 lower left) out.
extern const char* const quadVertexSource;
// Fragment stage of the effect pass: every warp, the blur, the hue turn and the trails. It is
// handed to GL as three strings: the prologue, the #define lines of a specialisation (empty for
// the program that runs every stage), and the body.
extern const char* const effectFragmentPrologue;
extern const char* const effectFragmentBody;
// Fragment stage of the copy pass: the texture as sampled, all four channels.
extern const char* const copyFragmentSource;

}  // namespace fractalume
