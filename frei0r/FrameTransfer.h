// Frames between a frei0r host and GL. frei0r frames are RGBA8888 with the top row first; GL's
// row 0 is the bottom one, and the effect must see the picture the right way up, so every frame is
// turned over once on the way in and once on the way out, inside a copy that is made anyway:
// - in: on Mesa's software rasterisers, row by row from the host's frame straight into the
//   texture, last row first (one copy); elsewhere written, last first, into a mapped pixel buffer,
//   from which the texture is filled (on a GPU that copy runs without waiting for the driver);
// - out: where the driver reads top row first itself (GL_MESA_pack_invert, Mesa's drivers),
//   straight into the host's frame; elsewhere through a pixel buffer, rows copied last first.
// Needs the context current, for its whole life.
#pragma once

#include <cstdint>

#include "host/Buffer.h"
#include "host/Framebuffer.h"
#include "host/Texture.h"

namespace fractalume::frei0r {

class FrameTransfer {
public:
    FrameTransfer(int width, int height);

    void upload(const std::uint32_t* frame, const host::Texture& texture);
    void readBack(const host::Framebuffer& framebuffer, std::uint32_t* frame);

private:
    int width_;
    int height_;
    std::size_t rowBytes_;
    bool uploadsByRow_;
    // Empty where the rows go straight into the texture.
    host::Buffer unpackBuffer_;
    bool packInverts_;
    // Empty where the driver inverts the rows itself.
    host::BufferName packBuffer_;
};

}  // namespace fractalume::frei0r
