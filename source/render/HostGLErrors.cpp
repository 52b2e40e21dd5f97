#include "source/render/HostGLErrors.h"

namespace fractalume {

namespace {
// Bounds the drain when a driver keeps answering an error, as some do with no context current.
constexpr int kMaxDrained = 16;

void raiseInvalidFramebufferOperation() {
    // Clearing nothing into a framebuffer with no attachment: refused, and nothing drawn.
    GLint drawFramebuffer = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
    GLuint empty = 0;
    glGenFramebuffers(1, &empty);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, empty);
    glClear(0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawFramebuffer));
    glDeleteFramebuffers(1, &empty);
}
}  // namespace

PendingGLErrors TakePendingGLErrors() {
    PendingGLErrors pending;
    for (int drained = 0; drained < kMaxDrained; ++drained) {
        const GLenum error = glGetError();
        if (error == GL_NO_ERROR) {
            break;
        }
        if (pending.count < PendingGLErrors::kMaxKept) {
            pending.errors[pending.count++] = error;
        }
    }
    return pending;
}

GLenum TakeOwnGLErrors() {
    GLenum first = GL_NO_ERROR;
    for (int drained = 0; drained < kMaxDrained; ++drained) {
        const GLenum error = glGetError();
        if (error == GL_NO_ERROR) {
            break;
        }
        if (first == GL_NO_ERROR) {
            first = error;
        }
    }
    return first;
}

void RaiseAgain(const PendingGLErrors& pending) {
    // A vertex array name far above any a driver hands out; binding a name never made fails.
    constexpr GLuint kNameNeverMade = 0xFFFFFFF0u;
    for (int index = 0; index < pending.count; ++index) {
        switch (pending.errors[index]) {
        case GL_INVALID_ENUM:
            glEnable(GL_NONE);
            break;
        case GL_INVALID_VALUE:
            glViewport(0, 0, -1, -1);
            break;
        case GL_INVALID_OPERATION:
            if (!glIsVertexArray(kNameNeverMade)) {
                glBindVertexArray(kNameNeverMade);
            }
            break;
        case GL_INVALID_FRAMEBUFFER_OPERATION:
            raiseInvalidFramebufferOperation();
            break;
        default:
            break;
        }
    }
}

}  // namespace fractalume
