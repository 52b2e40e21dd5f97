#include "source/shaders/Shaders.h"

namespace fractalume {

const char* const quadVertexSource = R"GLSL(
#version 120
attribute vec2 aPos;
varying vec2 vUV;

void main()
{
    vUV = aPos * 0.5 + 0.5;
    gl_Position = vec4(aPos.x, aPos.y, 0.0, 1.0);
}
)GLSL";

}  // namespace fractalume
