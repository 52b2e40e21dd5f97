// Linux and other X11 systems: the look-up of whichever window-system API the host made its
// context with, GLX or EGL; both answer for every entry point, OpenGL 1.1 included. Found in the
// host process rather than linked, so that the host decides which GLX or EGL it is, and so that
// the plugin loads where there is no X library at all (a host drawing in a headless EGL context).
#include <dlfcn.h>

#include <initializer_list>

#include "sdk/ffgl/FFGLProcAddress.h"

namespace {

using ProcAddressLookup = GLADapiproc (*)(const char*);

// In the host's global scope (RTLD_DEFAULT, which is a null handle).
ProcAddressLookup globalSymbol(const char* name) {
    return reinterpret_cast<ProcAddressLookup>(dlsym(RTLD_DEFAULT, name));
}

// In a library's handle; nothing for a library that is not there.
ProcAddressLookup symbolIn(void* library, const char* name) {
    return library ? reinterpret_cast<ProcAddressLookup>(dlsym(library, name)) : nullptr;
}

// What the host already has comes first: GLX in its global scope, a GLX or EGL library it loaded
// for itself (a loader's RTLD_LOCAL handle included), and only then a library loaded here. The
// handles stay open for the life of the process, as the host's own do.
ProcAddressLookup findLookup() {
    if (auto lookup = globalSymbol("glXGetProcAddressARB"))
        return lookup;
    for (const int mode : {RTLD_LAZY | RTLD_NOLOAD, RTLD_LAZY}) {
        for (const char* library : {"libGLX.so.0", "libGL.so.1"}) {
            if (auto lookup = symbolIn(dlopen(library, mode), "glXGetProcAddressARB"))
                return lookup;
        }
        if (auto lookup = globalSymbol("eglGetProcAddress"))
            return lookup;
        if (auto lookup = symbolIn(dlopen("libEGL.so.1", mode), "eglGetProcAddress"))
            return lookup;
    }
    return nullptr;
}

}  // namespace

GLADapiproc FFGLGetProcAddress(const char* name) {
    static const ProcAddressLookup lookup = findLookup();
    return lookup ? lookup(name) : nullptr;
}
