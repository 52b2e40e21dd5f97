/*
 * Writes the texel that uTex gives at vUV, alpha included, unchanged.
 */
#include "source/shaders/Shaders.h"

namespace fractalume {

const char* const copyFragmentSource = R"GLSL(
uniform sampler2D uTex;
STAGE_IN vec2 vUV;

void main()
{
    fragColour = SAMPLE_TEXTURE(uTex, vUV);
}
)GLSL";

}  // namespace fractalume
