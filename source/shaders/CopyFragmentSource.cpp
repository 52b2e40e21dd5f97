/*
 * A fragment shader body that samples one texture at the interpolated coordinate and outputs its
 * colour.
 */
#include "source/shaders/Shaders.h"

namespace fractalume {

// Compiles only behind a prologue that supplies STAGE_IN, SAMPLE_TEXTURE and fragColour, since the
// body declares none of them.
const char* const copyFragmentSource = R"GLSL(
uniform sampler2D uTex;
STAGE_IN vec2 vUV;

// Alpha is written as 1.0: the effect target it copies holds 1.0 there at every pixel, and the
// same program then also draws a frame at rest with unturned colours, the input's own texels.
void main()
{
    fragColour = vec4(SAMPLE_TEXTURE(uTex, vUV).rgb, 1.0);
}
)GLSL";

}  // namespace fractalume
