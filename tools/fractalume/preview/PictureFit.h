// Showing a rendered picture in a window of another size: scaled to fit, aspect ratio kept, the
// rest of the window black.
#pragma once

#include "host/Framebuffer.h"
#include "host/PixelRect.h"
#include "tools/fractalume/cli/ArgumentValues.h"

namespace fractalume::tool {

// The largest rectangle of the picture's aspect that fits the window, centred, in GL window
// coordinates. Empty when either size is.
host::PixelRect fitInside(FrameSize picture, FrameSize window);

// Draws picture into framebuffer 0 (the window), filtered linearly; leaves framebuffer 0 bound for
// drawing and the viewport covering the window.
void presentFitted(const host::Framebuffer& picture, FrameSize window);

// Copies what framebuffer 0 (the window) shows, at target's size from its lower left corner,
// into target; leaves framebuffer 0 bound.
void copyWindowInto(const host::Framebuffer& target);

}  // namespace fractalume::tool
