/*
 * Turns GL limits into messages for a person: a context that cannot be made, or a frame size
 * beyond what that context can render, ends in a CommandError.
 */
#include "GlSession.h"

#include <algorithm>

#include "CommandError.h"

namespace fractalume::tool {

host::GlContext openGlContext() {
    auto context = host::GlContext::create();
    if (!context) throw CommandError(context.error());
    return std::move(context).value();
}

void requireRenderableSize(const host::GlContext& context, FrameSize size) {
    const auto viewport = context.maxViewportDims();
    // The stricter limit counts on each axis: textures to 16384 with a viewport to 8192 give 8192.
    const int maxWidth = std::min(context.maxTextureSize(), viewport[0]);
    const int maxHeight = std::min(context.maxTextureSize(), viewport[1]);
    if (size.width > maxWidth || size.height > maxHeight)
        throw usageError("size " + std::to_string(size.width) + "x" + std::to_string(size.height) +
                         " is larger than this OpenGL allows (" + std::to_string(maxWidth) + "x" +
                         std::to_string(maxHeight) + ")");
}

}  // namespace fractalume::tool
