#include "source/render/ProgramPath.h"

#include <glad/gl.h>

#include <cstdlib>
#include <cstring>

namespace fractalume {

bool isSoftwareRenderer(const char* glRenderer) {
    if (glRenderer == nullptr)
        return false;
    // Mesa's llvmpipe and softpipe (also under zink or virgl as "... (llvmpipe ...)"), Mesa's
    // old swrast, OpenSWR, Windows' GDI renderer and Apple's software renderer.
    static const char* const kSoftwareNames[] = {
        "llvmpipe", "softpipe", "swrast", "Software Rasterizer", "SWR", "GDI Generic", "Apple Software Renderer",
    };
    for (const char* name : kSoftwareNames) {
        if (std::strstr(glRenderer, name) != nullptr)
            return true;
    }
    return false;
}

bool useSpecialisedPrograms() {
    if (const char* forced = std::getenv("FRACTALUME_TEST_PROGRAMS")) {
        if (std::strcmp(forced, "single") == 0)
            return false;
        if (std::strcmp(forced, "specialised") == 0)
            return true;
    }
    return isSoftwareRenderer(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
}

}  // namespace fractalume
