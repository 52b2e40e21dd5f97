// macOS: the OpenGL framework exports every entry point of the versions it implements, and the
// plugin links the framework, so the process's own symbol table has them.
#include <dlfcn.h>

#include "sdk/ffgl/FFGLProcAddress.h"

GLADapiproc FFGLGetProcAddress(const char* name) {
    return reinterpret_cast<GLADapiproc>(dlsym(RTLD_DEFAULT, name));
}
