/*
 * Uploads data into a new GL buffer object while keeping the caller's binding. create() reads the
 * current binding through bindingQueryFor(), binds the new buffer for the upload, then puts the
 * earlier one back.
 */
#include "host/Buffer.h"

namespace fractalume::host {
namespace {

// glGetIntegerv takes the name of the binding, not the target: GL_UNIFORM_BUFFER is queried as
// GL_UNIFORM_BUFFER_BINDING.
GLenum bindingQueryFor(GLenum target) {
    switch (target) {
    case GL_ELEMENT_ARRAY_BUFFER:
        return GL_ELEMENT_ARRAY_BUFFER_BINDING;
    case GL_PIXEL_PACK_BUFFER:
        return GL_PIXEL_PACK_BUFFER_BINDING;
    case GL_PIXEL_UNPACK_BUFFER:
        return GL_PIXEL_UNPACK_BUFFER_BINDING;
    case GL_UNIFORM_BUFFER:
        return GL_UNIFORM_BUFFER_BINDING;
    default:
        return GL_ARRAY_BUFFER_BINDING;
    }
}

}  // namespace

Buffer Buffer::create(GLenum target, std::size_t size, const void* data, GLenum usage) {
    GLint previous = 0;
    glGetIntegerv(bindingQueryFor(target), &previous);
    BufferName name = genBuffer();
    glBindBuffer(target, name.get());
    glBufferData(target, static_cast<GLsizeiptr>(size), data, usage);
    glBindBuffer(target, static_cast<GLuint>(previous));
    return Buffer(std::move(name), target, size);
}

}  // namespace fractalume::host
