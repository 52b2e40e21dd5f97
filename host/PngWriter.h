// The one PNG encoder of the host side: every picture the tools write (a render's frames, a
// sheet, a still saved in the preview) goes through it, so equal pixels make equal files. Each
// row gets the "sub" filter and the image is deflated in one call by libdeflate at its fastest
// level (quick enough for frame sequences that must keep up with the effect); an opaque picture
// is stored as RGB, one with any translucent pixel as RGBA. Rows may be handed over top first
// (image order) or bottom first (GL order); nothing is flipped in memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/AtomicFile.h"
#include "host/Expected.h"
#include "host/Image.h"

namespace fractalume::host {

// RGBA8 pixels, rows of width * 4 bytes without padding.
struct PixelRows {
    const std::uint8_t* bytes = nullptr;
    int width = 0;
    int height = 0;
    bool bottomRowFirst = false;

    const std::uint8_t* rowFromTop(int y) const {
        const int row = bottomRowFirst ? height - 1 - y : y;
        return bytes + static_cast<std::size_t>(row) * static_cast<std::size_t>(width) * 4;
    }
};

PixelRows rowsOf(const Image& image);

// The whole PNG file in memory. Safe to call from several threads at once.
Expected<std::vector<std::uint8_t>> encodePng(const PixelRows& rows);
// Encodes into the temporary of file; the caller commits it.
Outcome writePng(const PixelRows& rows, AtomicFile& file);
// Encodes and puts the file in place whole, or leaves what was there.
Outcome writePngFile(const PixelRows& rows, const std::string& path);

}  // namespace fractalume::host
