// The one place the host side includes OpenGL and GLX. Mesa's libGL exports the framebuffer,
// vertex array and shader entry points directly, so the host needs no loader library.
#pragma once

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#ifndef GLX_GLXEXT_PROTOTYPES
#define GLX_GLXEXT_PROTOTYPES 1
#endif

#include <GL/gl.h>
#include <GL/glext.h>
