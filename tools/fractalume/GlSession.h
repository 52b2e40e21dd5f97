// The GL context every subcommand renders in: the X display, or a private Xvfb when there is
// none, with the size limits of this GL checked against what a person asked for.
#pragma once

#include <array>

#include "tools/fractalume/ArgumentValues.h"
#include "host/GlContext.h"

namespace fractalume::tool {

// Throws CommandError (saying what to install, when that is the reason) if no context can be made.
host::GlContext openGlContext(host::GlProfile profile = host::GlProfile::Compatibility);

// Throws a usage CommandError when a frame of this size cannot be rendered here.
void requireRenderableSize(const host::GlContext& context, FrameSize size);
// The same, against the context current on this thread (one the command did not make itself).
void requireRenderableSizeHere(FrameSize size);
// The same, against these limits.
void requireRenderableSize(int maxTextureSize, std::array<int, 2> maxViewport, FrameSize size);

}  // namespace fractalume::tool
