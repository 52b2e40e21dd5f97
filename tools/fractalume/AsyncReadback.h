// Reading rendered frames back without stalling the GPU: each frame is read into one of a few
// pixel buffer objects, and a buffer is mapped only when it comes round again, by which time
// the copy has long finished. Frames come out in order, a few frames after they were rendered.
#pragma once

#include <deque>
#include <optional>
#include <vector>

#include "FramePixels.h"
#include "GlObject.h"

namespace fractalume::tool {

class AsyncReadback {
public:
    AsyncReadback(int width, int height, int buffersInFlight = 3);

    // Starts reading all of `framebuffer`; when every buffer was busy, first returns the oldest
    // frame. Leaves the pixel pack buffer binding at 0.
    std::optional<FramePixels> read(GLuint framebuffer);
    // The oldest frame still in flight, or nothing once all have come out.
    std::optional<FramePixels> collect();

private:
    int width_, height_;
    std::size_t bytes_;
    std::vector<host::BufferName> buffers_;
    std::deque<std::size_t> inFlight_;
    std::size_t next_ = 0;
};

}  // namespace fractalume::tool
