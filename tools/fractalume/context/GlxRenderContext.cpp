/*
 * Makes the GLX kind of RenderContext: it creates the host's GL context, copies out what callers
 * may ask about it, and hands both over as one object.
 */
#include <utility>

#include "tools/fractalume/cli/CommandError.h"
#include "tools/fractalume/context/OpenContext.h"

namespace fractalume::tool {
namespace {

struct GlxOwner : RenderContext::Owner {
    // Takes the context over by move; it lives exactly as long as the RenderContext that holds
    // this owner.
    explicit GlxOwner(host::GlContext made) : context(std::move(made)) {}
    host::GlContext context;
};

}  // namespace

RenderContext openGlxRenderContext(host::GlProfile profile) {
    host::GlContextOptions options;
    options.profile = profile;
    auto made = host::GlContext::create(options);
    if (!made)
        throw CommandError(made.error());
    RenderContext::Facts facts;
    facts.profile = profile;
    facts.platform = "GLX on " + made->displayName() + (made->usesPrivateServer() ? " (a private Xvfb)" : "");
    facts.version = made->version();
    facts.renderer = made->renderer();
    facts.maxTextureSize = made->maxTextureSize();
    facts.maxViewportDims = made->maxViewportDims();
    // The facts are filled in before this line because it moves the context out of made.
    return RenderContext(std::make_unique<GlxOwner>(std::move(made).value()), std::move(facts));
}

}  // namespace fractalume::tool
