// One RGBA8 frame in GL row order: the bottom row first, as glReadPixels returns it and
// glTexImage2D takes it. Frames travel through the render pipeline in this order so that no
// stage flips rows: image files are written bottom-up row by row, and ffmpeg flips for video.
#pragma once

#include <cstdint>
#include <vector>

#include "host/Image.h"

namespace fractalume::tool {

struct FramePixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bytes;  // width * height * 4

    std::size_t size() const { return bytes.size(); }
    // Row y counted from the top of the picture.
    const std::uint8_t* rowFromTop(int y) const {
        return bytes.data() + static_cast<std::size_t>(height - 1 - y) * static_cast<std::size_t>(width) * 4;
    }
};

FramePixels framePixelsFromImage(const host::Image& image);
host::Image imageFromFramePixels(const FramePixels& frame);

}  // namespace fractalume::tool
