// The one place the host side includes OpenGL: the declarations of the host's own copy of the
// generated loader, whose entry points GlContext resolves once it has made a context current.
// Include it before any platform header that includes <GL/gl.h> itself (GLX's, for one).
#pragma once

#include <glad/gl.h>
