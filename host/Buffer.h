// A GL buffer object with its contents uploaded at creation.
#pragma once

#include <cstddef>

#include "host/GlObject.h"

namespace fractalume::host {

class Buffer {
public:
    // data may be null to allocate size bytes of undefined contents.
    static Buffer create(GLenum target, std::size_t size, const void* data, GLenum usage = GL_STATIC_DRAW);

    GLuint name() const { return name_.get(); }
    GLenum target() const { return target_; }
    std::size_t size() const { return size_; }

private:
    Buffer(BufferName name, GLenum target, std::size_t size) : name_(std::move(name)), target_(target), size_(size) {}

    BufferName name_;
    GLenum target_ = GL_ARRAY_BUFFER;
    std::size_t size_ = 0;
};

}  // namespace fractalume::host
