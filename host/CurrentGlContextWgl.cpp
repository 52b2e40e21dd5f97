/*
 * Asks WGL about the thread's current context, and releases it by making a null one current.
 */
#include <windows.h>

#include "host/CurrentGlContext.h"

namespace fractalume::host {

bool anyGlContextCurrent() {
    return wglGetCurrentContext() != nullptr;
}

bool releaseCurrentGlContext() {
    return wglMakeCurrent(nullptr, nullptr) == TRUE;
}

}  // namespace fractalume::host
