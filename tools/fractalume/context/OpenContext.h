// The GL context render, sheet, check and info draw in: by default a headless EGL context, which
// needs no display and no X library; with --gl glx (or FRACTALUME_GL=glx) a GLX context on the X
// display, or on a private Xvfb when there is none, as Linux hosts make it. Both draw only into
// framebuffer objects, so the two give the same pixels on the same driver.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <utility>

#include "host/GlContext.h"
#include "tools/fractalume/cli/ArgumentValues.h"

namespace fractalume::tool {

class RenderContext {
public:
    // Whatever keeps the context alive; destroyed with it.
    struct Owner {
        virtual ~Owner() = default;
    };
    struct Facts {
        host::GlProfile profile = host::GlProfile::Compatibility;
        // Who made it: "EGL (surfaceless)", "GLX on :0", ...
        std::string platform;
        std::string version;
        std::string renderer;
        int maxTextureSize = 0;
        std::array<int, 2> maxViewportDims{0, 0};
    };

    RenderContext(std::unique_ptr<Owner> owner, Facts facts) : owner_(std::move(owner)), facts_(std::move(facts)) {}

    host::GlProfile profile() const { return facts_.profile; }
    const std::string& platform() const { return facts_.platform; }
    const std::string& version() const { return facts_.version; }
    const std::string& renderer() const { return facts_.renderer; }
    int maxTextureSize() const { return facts_.maxTextureSize; }
    std::array<int, 2> maxViewportDims() const { return facts_.maxViewportDims; }

private:
    std::unique_ptr<Owner> owner_;
    Facts facts_;
};

// Made current on the calling thread. Throws CommandError saying why (and, for EGL, how to
// choose GLX instead) if no such context can be made.
RenderContext openRenderContext(host::GlProfile profile, GlPlatform platform);

// The GLX side of openRenderContext. Only the program that links the X libraries has it
// (GlxRenderContext.cpp); the one without hands every GLX command line over to that one before
// it gets here.
RenderContext openGlxRenderContext(host::GlProfile profile);

}  // namespace fractalume::tool
