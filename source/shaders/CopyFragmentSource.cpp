#include "source/shaders/Shaders.h"

namespace fractalume {

const char* const copyFragmentSource = R"GLSL(
#version 120
uniform sampler2D uTex;
varying vec2 vUV;

void main()
{
    gl_FragColor = texture2D(uTex, vUV);
}
)GLSL";

}  // namespace fractalume
