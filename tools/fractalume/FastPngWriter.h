// PNG files written for speed: zlib level 1 with run-length matching and the "sub" filter, no
// alpha channel when the frame is opaque, rows taken bottom-up
// straight from a GL-order frame. Frame sequences are written as fast as the effect renders;
// the files are larger than a slow encoder's and decode identically.
#pragma once

#include <string>

#include "FramePixels.h"

namespace fractalume::tool {

// Writes frame to path through a temporary file renamed at the end. Throws CommandError.
void writePngFile(const FramePixels& frame, const std::string& path);

}  // namespace fractalume::tool
