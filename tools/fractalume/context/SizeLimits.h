// The frame sizes a run can take: within this GL's texture and viewport limits, and within the
// memory that can be had without swapping.
#pragma once

#include <array>
#include <string>

#include "tools/fractalume/cli/ArgumentValues.h"
#include "tools/fractalume/context/OpenContext.h"

namespace fractalume::tool {

// Throws a usage CommandError when a frame of this size cannot be rendered here. With an input
// file named, the size is that file's and the error is a failure of that input (exit status 1).
void requireRenderableSize(const RenderContext& context, FrameSize size, const std::string& inputFile = "");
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
