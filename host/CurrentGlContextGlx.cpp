/*
 * Answers for the thread's current context through GLX, which needs the current display to release
 * it.
 */
#include "host/CurrentGlContext.h"
#include "host/GlxApi.h"

namespace fractalume::host {

bool anyGlContextCurrent() {
    return glXGetCurrentContext() != nullptr;
}

bool releaseCurrentGlContext() {
    Display* display = glXGetCurrentDisplay();
    if (display == nullptr)
        return glXGetCurrentContext() == nullptr;
    return glXMakeContextCurrent(display, None, None, nullptr) == True;
}

}  // namespace fractalume::host
