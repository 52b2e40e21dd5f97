// The GL context every subcommand renders in: the X display, or a private Xvfb when there is
// none, with the size limits of this GL checked against what a person asked for.
#pragma once

#include <array>
#include <string>

#include "host/GlContext.h"
#include "tools/fractalume/cli/ArgumentValues.h"

namespace fractalume::tool {

// Throws CommandError (saying what to install, when that is the reason) if no context can be made.
host::GlContext openGlContext(host::GlProfile profile = host::GlProfile::Compatibility);

// Throws a usage CommandError when a frame of this size cannot be rendered here. With an input
// file named, the size is that file's and the error is a failure of that input (exit status 1).
void requireRenderableSize(const host::GlContext& context, FrameSize size, const std::string& inputFile = "");
// The same, against the context current on this thread (one the command did not make itself).
void requireRenderableSizeHere(FrameSize size, const std::string& inputFile = "");
// The same, against these limits.
void requireRenderableSize(int maxTextureSize, std::array<int, 2> maxViewport, FrameSize size,
                           const std::string& inputFile = "");
// Only the memory check: for frames that are decoded elsewhere (by ffmpeg) and scaled.
void requireFramesFitInMemory(FrameSize size, const std::string& inputFile = "");

// The memory that can be had now without swapping, in bytes; 0 when it cannot be read.
unsigned long long availableMemoryBytes();

}  // namespace fractalume::tool
