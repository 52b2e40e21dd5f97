// Windows: wglGetProcAddress answers only for entry points beyond OpenGL 1.1, which
// opengl32.dll exports itself; some drivers answer a small integer instead of null for those.
#include <windows.h>

#include <cstdint>

#include "sdk/ffgl/FFGLProcAddress.h"

GLADapiproc FFGLGetProcAddress(const char* name) {
    PROC proc = wglGetProcAddress(name);
    const auto value = reinterpret_cast<std::intptr_t>(proc);
    if (value >= -1 && value <= 3) {
        static const HMODULE opengl32 = GetModuleHandleA("opengl32.dll");
        proc = opengl32 ? GetProcAddress(opengl32, name) : nullptr;
    }
    return reinterpret_cast<GLADapiproc>(proc);
}
