/*
 * Keeps two rings of equal length, framebuffers to render into and pixel buffers to copy into, and
 * hands finished frames back in the order they were read. The caller renders into target(i), calls
 * read(i), and after the last frame calls collect() until it returns nothing. The queue of busy
 * buffer slots ties the two calls together.
 */
#include "tools/fractalume/effect/AsyncReadback.h"

#include <cstring>

#include "host/GlErrors.h"
#include "tools/fractalume/cli/CommandError.h"
#include "tools/fractalume/frames/PixelBufferPool.h"

namespace fractalume::tool {

// Needs a depth of at least 1, since target() and read() take remainders by the ring size. A frame
// is 4 bytes per pixel: 1920x1080 gives 8294400 bytes.
AsyncReadback::AsyncReadback(int width, int height, int depth)
    : width_(width), height_(height), bytes_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
    for (int i = 0; i < depth; ++i) {
        auto target = host::Framebuffer::create(width, height);
        if (!target)
            throw CommandError("cannot make a " + std::to_string(width) + "x" + std::to_string(height) +
                               " render target: " + target.error());
        targets_.push_back(std::move(target).value());
        buffers_.push_back(host::genBuffer());
        glBindBuffer(GL_PIXEL_PACK_BUFFER, buffers_.back().get());
        glBufferData(GL_PIXEL_PACK_BUFFER, static_cast<GLsizeiptr>(bytes_), nullptr, GL_STREAM_READ);
    }
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
}

// With depth 3, frames 0 and 3 share a framebuffer, so frame 0 must be read before frame 3 is
// drawn.
GLuint AsyncReadback::target(int index) const {
    return targets_[static_cast<std::size_t>(index) % targets_.size()].name();
}

std::optional<FramePixels> AsyncReadback::read(int index) {
    std::optional<FramePixels> ready;
    // Frees the oldest slot before it is reused. With depth 3, reads 0 to 2 return nothing and
    // read 3 returns frame 0, then takes its buffer.
    if (inFlight_.size() == buffers_.size())
        ready = collect();
    const std::size_t slot = nextBuffer_;
    nextBuffer_ = (nextBuffer_ + 1) % buffers_.size();
    // The caller's read framebuffer is saved and put back below, so a read can happen in the
    // middle of other GL work.
    GLint previousReadFramebuffer = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previousReadFramebuffer);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target(index));
    glBindBuffer(GL_PIXEL_PACK_BUFFER, buffers_[slot].get());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // With a pack buffer bound, the null pointer means offset 0 in that buffer, so the call need
    // not wait for the pixels. RGBA rows are multiples of 4 bytes, so alignment 4 adds no padding.
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previousReadFramebuffer));
    inFlight_.push_back(slot);
    return ready;
}

std::optional<FramePixels> AsyncReadback::collect() {
    if (inFlight_.empty())
        return std::nullopt;
    const std::size_t slot = inFlight_.front();
    // The slot leaves the queue before mapping, so after a failure the next call moves on to the
    // following frame.
    inFlight_.pop_front();
    FramePixels frame;
    frame.width = width_;
    frame.height = height_;
    frame.bytes = PixelBufferPool::shared().take(bytes_);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, buffers_[slot].get());
    const void* mapped = glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, static_cast<GLsizeiptr>(bytes_), GL_MAP_READ_BIT);
    // Without the mapping the frame's bytes are whatever the pool held: never a frame to write.
    if (!mapped) {
        const GLenum error = glGetError();
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        PixelBufferPool::shared().giveBack(std::move(frame.bytes));
        throw CommandError("cannot read a rendered frame back: OpenGL could not map its pixel buffer (" +
                           host::glErrorName(error) + ")");
    }
    std::memcpy(frame.bytes.data(), mapped, bytes_);
    const bool intact = glUnmapBuffer(GL_PIXEL_PACK_BUFFER) == GL_TRUE;
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    // A buffer whose store was lost while mapped (a mode switch, a reset) held undefined bytes.
    if (!intact) {
        // The bytes came from the shared pool and go back to it before the throw.
        PixelBufferPool::shared().giveBack(std::move(frame.bytes));
        throw CommandError("cannot read a rendered frame back: OpenGL lost its pixel buffer while it was read");
    }
    return frame;
}

}  // namespace fractalume::tool
