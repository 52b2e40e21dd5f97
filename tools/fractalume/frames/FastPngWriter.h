// PNG files written for speed, for frame sequences that must keep up with the effect: each row
// gets the "sub" filter, the image is deflated in one call by libdeflate at its fastest level
// (about twice as fast as zlib's, and smaller), and an opaque frame is stored without its alpha
// channel. Rows are taken bottom-up straight from a GL-order frame, so nothing is flipped.
#pragma once

#include <string>

#include "tools/fractalume/frames/FramePixels.h"
#include "tools/fractalume/system/TemporaryFile.h"

namespace fractalume::tool {

// Writes frame to path through a temporary file renamed at the end. Throws CommandError.
// Safe to call from several threads at once.
void writePngFile(const FramePixels& frame, const std::string& path);
// Writes frame into the temporary file only; the caller commits it. Throws CommandError.
void writePngFile(const FramePixels& frame, const TemporaryFile& temporary);

}  // namespace fractalume::tool
