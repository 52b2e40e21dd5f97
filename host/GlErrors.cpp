/*
 * Empties the GL error flags before an operation and puts a code read afterwards into words.
 */
#include "host/GlErrors.h"

#include <cstdio>

namespace fractalume::host {

// One glGetError call returns and clears a single flag, and several can be set, hence the loop.
void clearGlErrors() {
    // Bounded: a lost context can report an error on every call.
    for (int i = 0; i < 32 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

std::string glErrorName(GLenum error) {
    switch (error) {
    case GL_NO_ERROR:
        return "GL_NO_ERROR";
    case GL_INVALID_ENUM:
        return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE:
        return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION:
        return "GL_INVALID_OPERATION";
    case GL_INVALID_FRAMEBUFFER_OPERATION:
        return "GL_INVALID_FRAMEBUFFER_OPERATION";
    case GL_OUT_OF_MEMORY:
        return "GL_OUT_OF_MEMORY";
    case GL_STACK_OVERFLOW:
        return "GL_STACK_OVERFLOW";
    case GL_STACK_UNDERFLOW:
        return "GL_STACK_UNDERFLOW";
    default: {
        // "GL error 0x", eight hex digits and the terminator take at most 20 bytes.
        char text[24];
        std::snprintf(text, sizeof text, "GL error 0x%04X", error);
        return text;
    }
    }
}

}  // namespace fractalume::host
