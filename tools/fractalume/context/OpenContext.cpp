/*
 * Opens the GL context that the commands draw in, choosing between EGL and GLX. The EGL side is
 * built here and the GLX side is called from its own function; both return the same RenderContext,
 * so callers need not know which they got.
 */
#include "tools/fractalume/context/OpenContext.h"

#include <utility>

#include "host/HeadlessGlContext.h"
#include "tools/fractalume/cli/CommandError.h"

namespace fractalume::tool {
namespace {

// Hides the context's type behind Owner, whose virtual destructor releases it when the
// RenderContext goes.
struct EglOwner : RenderContext::Owner {
    explicit EglOwner(host::HeadlessGlContext made) : context(std::move(made)) {}
    host::HeadlessGlContext context;
};

RenderContext openEglRenderContext(host::GlProfile profile) {
    auto made = host::HeadlessGlContext::create(profile);
    // No silent fallback to GLX: its pixels may differ on another driver, and it needs a display.
    if (!made)
        throw CommandError(made.error() +
                           "; --gl glx (or FRACTALUME_GL=glx) draws through GLX on an X display instead");
    RenderContext::Facts facts;
    facts.profile = profile;
    facts.platform = "EGL (" + made->platform() + ")";
    facts.version = made->version();
    facts.renderer = made->renderer();
    facts.maxTextureSize = made->maxTextureSize();
    facts.maxViewportDims = made->maxViewportDims();
    // The context is moved out of made here, so the facts have to be read before.
    return RenderContext(std::make_unique<EglOwner>(std::move(made).value()), std::move(facts));
}

}  // namespace

// Anything other than Glx opens EGL.
RenderContext openRenderContext(host::GlProfile profile, GlPlatform platform) {
    return platform == GlPlatform::Glx ? openGlxRenderContext(profile) : openEglRenderContext(profile);
}

}  // namespace fractalume::tool
