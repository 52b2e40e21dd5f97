#include "sdk/ffgl/FFGLLoader.h"

#include <GL/glew.h>

namespace {
bool loaderTried = false;
bool loaderSucceeded = false;
}  // namespace

bool EnsureGLLoaded() {
    if (!loaderTried) {
        loaderTried = true;
        loaderSucceeded = glewInit() == GLEW_OK;
    }
    return loaderSucceeded;
}
