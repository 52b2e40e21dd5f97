#include "tools/fractalume/frames/FitPlacement.h"

#include <algorithm>

namespace fractalume::tool {
namespace {

host::PixelRect whole(FrameSize size) {
    return host::PixelRect{0, 0, size.width, size.height};
}

// The largest rectangle of inner's shape that fits outer, centred in it.
host::PixelRect largestInside(FrameSize inner, FrameSize outer) {
    // inner is relatively wider than outer when W_outer * H_inner < H_outer * W_inner: it takes
    // outer's width.
    const long long byWidth = static_cast<long long>(outer.width) * inner.height;
    const long long byHeight = static_cast<long long>(outer.height) * inner.width;
    int width = outer.width, height = outer.height;
    if (byWidth < byHeight)
        height = static_cast<int>(std::max(1LL, byWidth / inner.width));
    else
        width = static_cast<int>(std::max(1LL, byHeight / inner.height));
    return host::PixelRect{(outer.width - width) / 2, (outer.height - height) / 2, width, height};
}

}  // namespace

bool FitPlacement::wholeOntoWhole(FrameSize picture, FrameSize frame) const {
    return fromPicture == whole(picture) && intoFrame == whole(frame);
}

FitPlacement placePicture(FrameSize picture, FrameSize frame, FitMode mode) {
    if (picture.width <= 0 || picture.height <= 0 || frame.width <= 0 || frame.height <= 0)
        return {};
    switch (mode) {
    case FitMode::Contain:
        return {whole(picture), largestInside(picture, frame)};
    case FitMode::Cover:
        return {largestInside(frame, picture), whole(frame)};
    case FitMode::Stretch:
        break;
    }
    return {whole(picture), whole(frame)};
}

}  // namespace fractalume::tool
