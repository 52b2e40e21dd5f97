// Reading rendered frames back without making the GL thread wait: frame i is rendered into one
// of a ring of framebuffers, the read of frame i-1 into a pixel buffer object starts once frame
// i is under way (so it is finished, or nearly, and the copy does not stall the pipeline), and
// a buffer is mapped only when it comes round again. Frames come out in order, a few late.
#pragma once

#include <deque>
#include <optional>
#include <vector>

#include "host/Framebuffer.h"
#include "host/GlObject.h"
#include "tools/fractalume/frames/FramePixels.h"

namespace fractalume::tool {

class AsyncReadback {
public:
    // Throws CommandError when the render targets cannot be made.
    AsyncReadback(int width, int height, int depth = 3);

    // The framebuffer to render frame `index` into.
    GLuint target(int index) const;

    // Starts reading frame `index`, which was rendered into target(index); when every pixel
    // buffer is busy, first returns the oldest frame (throwing as collect() does). Leaves the pack
    // buffer binding at 0.
    std::optional<FramePixels> read(int index);
    // The oldest frame still in flight, or nothing once all have come out. Throws CommandError
    // when the frame's pixel buffer cannot be mapped: its bytes would be undefined.
    std::optional<FramePixels> collect();

private:
    int width_, height_;
    std::size_t bytes_;
    std::vector<host::Framebuffer> targets_;
    std::vector<host::BufferName> buffers_;
    std::deque<std::size_t> inFlight_;
    std::size_t nextBuffer_ = 0;
};

}  // namespace fractalume::tool
