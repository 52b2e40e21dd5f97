// The host's own GL error flags, set aside while the plugin reads its own and raised again
// afterwards, so that a frame that checks for its own errors leaves the host's as it found them.
#pragma once

#include <glad/gl.h>

namespace fractalume {

struct PendingGLErrors {
    static constexpr int kMaxKept = 4;
    GLenum errors[kMaxKept] = {};
    int count = 0;
};

// Takes every pending error off the queue (a driver keeps at most one flag per kind).
PendingGLErrors TakePendingGLErrors();

// Takes every error raised since the last call off the queue and answers the first, or
// GL_NO_ERROR.
GLenum TakeOwnGLErrors();

// Raises each kept error again, in the order found, with a call that fails without changing any
// state. GL offers no such call for GL_OUT_OF_MEMORY or the stack errors: those stay taken.
void RaiseAgain(const PendingGLErrors& pending);

}  // namespace fractalume
