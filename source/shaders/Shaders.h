// GLSL sources of the effect, each one null-terminated text handed to GL whole.
#pragma once

namespace fractalume {

// Vertex stage shared by both programs: clip-space quad in, vUV (0,0 lower left) out.
extern const char* const quadVertexSource;
// Fragment stage of the effect pass: every warp, the blur, the hue turn and the trails.
extern const char* const effectFragmentSource;
// Fragment stage of the copy pass: the texture as sampled, all four channels.
extern const char* const copyFragmentSource;

}  // namespace fractalume
