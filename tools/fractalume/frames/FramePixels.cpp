/*
 * Converts between images stored top row first and frames stored bottom row first, copying whole
 * rows so that the pixels themselves stay unchanged.
 */
#include "tools/fractalume/frames/FramePixels.h"

#include <cstring>

namespace fractalume::tool {

FramePixels framePixelsFromImage(const host::Image& image) {
    FramePixels frame;
    frame.width = image.width();
    frame.height = image.height();
    const std::size_t rowBytes = static_cast<std::size_t>(image.width()) * 4;
    frame.bytes.resize(rowBytes * static_cast<std::size_t>(image.height()));
    // In an image 3 rows high, row 0 lands in frame row 2 and row 2 in frame row 0.
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(frame.bytes.data() + static_cast<std::size_t>(image.height() - 1 - y) * rowBytes,
                    image.data() + static_cast<std::size_t>(y) * rowBytes, rowBytes);
    return frame;
}

// Undoes framePixelsFromImage: rowFromTop does the flip, so the image is filled in order.
host::Image imageFromFramePixels(const FramePixels& frame) {
    host::Image image(frame.width, frame.height);
    const std::size_t rowBytes = static_cast<std::size_t>(frame.width) * 4;
    for (int y = 0; y < frame.height; ++y)
        std::memcpy(image.data() + static_cast<std::size_t>(y) * rowBytes, frame.rowFromTop(y), rowBytes);
    return image;
}

}  // namespace fractalume::tool
