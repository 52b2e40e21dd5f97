#include "sdk/ffgl/FFGLLoader.h"

#include <glad/gl.h>

#include "sdk/ffgl/FFGLProcAddress.h"

namespace {
bool loaderTried = false;
bool loaderSucceeded = false;
}  // namespace

bool EnsureGLLoaded() {
    if (!loaderTried) {
        loaderTried = true;
        // glad reads the version of the current context and resolves every entry point up to it.
        loaderSucceeded = gladLoadGL(FFGLGetProcAddress) != 0;
    }
    return loaderSucceeded;
}
