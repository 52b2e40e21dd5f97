// What a new context offers, read once it is current, and whether the host library can use it.
// Shared by the platform sides of GlContext (GLX, WGL); nothing here depends on the window system.
#pragma once

#include <array>
#include <string>

#include "host/Expected.h"
#include "host/GlContext.h"

namespace fractalume::host {

struct GlContextFacts {
    GlProfile profile = GlProfile::Compatibility;
    std::string vendor;
    std::string renderer;
    std::string version;
    std::string shadingLanguageVersion;
    int maxTextureSize = 0;
    std::array<int, 2> maxViewportDims{0, 0};
};

// Reads the current context's strings and limits. An error when it offers less than GL 3.0 (no
// framebuffer or vertex array objects) and the options do not accept that, or when a core profile
// was asked for and the context is not one; `windowSystem` ("GLX", "WGL") names who made it.
Expected<GlContextFacts> readCurrentContextFacts(const GlContextOptions& options, const char* windowSystem);

// "cannot create an OpenGL context: <why>".
Error contextFailure(const std::string& why);

}  // namespace fractalume::host
