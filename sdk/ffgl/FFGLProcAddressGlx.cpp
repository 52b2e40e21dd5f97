// Linux and other X11 systems: GLX answers for every entry point, OpenGL 1.1 included. Linked
// rather than looked up in a handle of our own, so the host process decides which GLX it is.
// GLX's header includes the system's <GL/gl.h>, which the loader's declarations must precede.
// clang-format off
#include "sdk/ffgl/FFGLProcAddress.h"
#include <GL/glx.h>
// clang-format on

GLADapiproc FFGLGetProcAddress(const char* name) {
    return glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name));
}
