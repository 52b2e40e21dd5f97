// What a host holds around a plugin for one frame size: the input picture as a texture and the
// framebuffer it draws its output into, both of the frame's size.
#pragma once

#include <memory>
#include <string>

#include "host/Expected.h"
#include "host/Framebuffer.h"
#include "host/Texture.h"

namespace fractalume::bench {

struct FrameSize {
    int width;
    int height;

    std::string label() const { return std::to_string(width) + "x" + std::to_string(height); }
};

class FrameScene {
public:
    static host::Expected<FrameScene> create(FrameSize size);

    FrameSize size() const { return size_; }
    GLuint inputTexture() const { return input_.name(); }
    GLuint hostFramebuffer() const { return output_.name(); }

    // What a host does before it hands the frame to an effect: its own framebuffer bound,
    // the viewport covering it.
    void bindHostOutput() const { output_.bind(); }

private:
    FrameScene(FrameSize size, host::Texture input, host::Framebuffer output)
        : size_(size), input_(std::move(input)), output_(std::move(output)) {}

    FrameSize size_;
    host::Texture input_;
    host::Framebuffer output_;
};

// One frame of work issued as a host issues it, with the host's output already bound.
class FrameRenderer {
public:
    virtual ~FrameRenderer() = default;
    virtual void renderFrame() = 0;
};

}  // namespace fractalume::bench
