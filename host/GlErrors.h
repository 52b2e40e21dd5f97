// Reading the GL error flag around host-side operations that can fail for a caller's input
// (a texture too large, an incomplete framebuffer).
#pragma once

#include <string>

#include "host/GlApi.h"

namespace fractalume::host {

// Drops errors left by earlier calls, so that the next glGetError belongs to the caller.
void clearGlErrors();

// "GL_INVALID_VALUE" and so on; hex for codes without a name here.
std::string glErrorName(GLenum error);

}  // namespace fractalume::host
