/*
 * Maps corner positions from -1..1 to texture coordinates: -1 becomes 0, 1 becomes 1.
 */
#include "source/shaders/Shaders.h"

namespace fractalume {

const char* const quadVertexSource = R"GLSL(
STAGE_IN vec2 aPos;
STAGE_OUT vec2 vUV;

void main()
{
    vUV = aPos * 0.5 + 0.5;
    gl_Position = vec4(aPos.x, aPos.y, 0.0, 1.0);
}
)GLSL";

}  // namespace fractalume
