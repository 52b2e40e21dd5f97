// The platform's own look-up of a GL entry point by name, for the context current on the
// calling thread. One definition per platform: FFGLProcAddressGlx.cpp, FFGLProcAddressWgl.cpp,
// FFGLProcAddressApple.cpp.
#pragma once

#include <glad/gl.h>

GLADapiproc FFGLGetProcAddress(const char* name);
