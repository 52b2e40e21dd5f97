// Linux and other X11 systems: GLX answers for every entry point, OpenGL 1.1 included. Linked
// rather than looked up in a handle of our own, so the host process decides which GLX it is.
#include <GL/glx.h>

#include "FFGLProcAddress.h"

GLADapiproc FFGLGetProcAddress(const char* name) {
    return glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name));
}
