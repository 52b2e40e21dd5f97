/*
 * Queries the current OpenGL context for its strings and limits, then rejects it when the version
 * or profile falls short of the options. The context must be current and the GL entry points
 * loaded before the read. Both platform sides of GlContext do that, then store the result, which
 * the accessors below hand out through facts().
 */
#include "host/GlContextFacts.h"

#include <cstdio>

#include "host/GlApi.h"

namespace fractalume::host {
namespace {

std::string glString(GLenum name) {
    const auto* text = reinterpret_cast<const char*>(glGetString(name));
    // glGetString gives null on failure, and a std::string must not be built from null.
    return text ? text : "";
}

}  // namespace

Error contextFailure(const std::string& why) {
    return Error{"cannot create an OpenGL context: " + why};
}

Expected<GlContextFacts> readCurrentContextFacts(const GlContextOptions& options, const char* windowSystem) {
    GlContextFacts facts;
    // This is the requested profile; only a Core request is checked against the driver, further
    // down.
    facts.profile = options.profile;
    facts.vendor = glString(GL_VENDOR);
    facts.renderer = glString(GL_RENDERER);
    facts.version = glString(GL_VERSION);
    facts.shadingLanguageVersion = glString(GL_SHADING_LANGUAGE_VERSION);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &facts.maxTextureSize);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, facts.maxViewportDims.data());

    // Framebuffer and vertex array objects are core from 3.0 on.
    int glMajor = 0;
    // Parsing stops at the first non-digit, so "4.6.0" gives 4. Text that does not start with a
    // number, such as "OpenGL ES 3.2" or an empty string, counts as legacy.
    const bool legacy = std::sscanf(facts.version.c_str(), "%d", &glMajor) != 1 || glMajor < 3;
    if (legacy && !options.acceptLegacyVersions)
        return contextFailure("OpenGL 3.0 or later is needed, the driver offers '" + facts.version + "' (" +
                              facts.renderer + ")");

    if (options.profile == GlProfile::Core) {
        GLint profileMask = 0;
        // Contexts before 3.2 do not know this query and leave the mask at 0, which is then
        // refused as not core.
        glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profileMask);
        if ((profileMask & GL_CONTEXT_CORE_PROFILE_BIT) == 0)
            return contextFailure(std::string(windowSystem) +
                                  " made no core profile for the request, the driver offers '" + facts.version + "'");
    }
    return facts;
}

GlProfile GlContext::profile() const {
    return facts().profile;
}
const std::string& GlContext::vendor() const {
    return facts().vendor;
}
const std::string& GlContext::renderer() const {
    return facts().renderer;
}
const std::string& GlContext::version() const {
    return facts().version;
}
const std::string& GlContext::shadingLanguageVersion() const {
    return facts().shadingLanguageVersion;
}
int GlContext::maxTextureSize() const {
    return facts().maxTextureSize;
}
std::array<int, 2> GlContext::maxViewportDims() const {
    return facts().maxViewportDims;
}

}  // namespace fractalume::host
