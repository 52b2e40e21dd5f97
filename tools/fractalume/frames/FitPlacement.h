// Where a picture goes in a frame of another size under a fit mode: the part of the picture that
// shows and the part of the frame it covers, both in GL coordinates (origin at the bottom left).
// Contain shows the whole picture in the largest centred rectangle of its shape, cover fills the
// frame from the largest centred part of the picture of the frame's shape, stretch maps the whole
// onto the whole.
#pragma once

#include "host/PixelRect.h"
#include "tools/fractalume/cli/ArgumentValues.h"
#include "tools/fractalume/cli/FitMode.h"

namespace fractalume::tool {

struct FitPlacement {
    host::PixelRect fromPicture;
    host::PixelRect intoFrame;

    // The whole picture over the whole frame: what a plain stretch does, nothing to draw first.
    bool wholeOntoWhole(FrameSize picture, FrameSize frame) const;
};

// Empty rectangles when either size is empty.
FitPlacement placePicture(FrameSize picture, FrameSize frame, FitMode mode);

}  // namespace fractalume::tool
