/*
 * Moves frames between the host's memory and GL, turning each one over on the way. The constructor
 * picks the path for each direction from what the driver reports and allocates a pixel buffer for
 * a direction that goes through one; upload and readBack then follow that choice for every frame.
 * All calls share the one width, height and row size given at construction, so both the host's
 * frames and the GL objects must match them. Each call unbinds the texture, buffers and
 * framebuffer it bound.
 */
#include "frei0r/FrameTransfer.h"

#include <cstring>

namespace fractalume::frei0r {
namespace {

// From GL_MESA_pack_invert; the loader is generated without extensions.
constexpr GLenum kPackInvertMesa = 0x8758;

// Asks for the names one by one, because a core-profile context rejects
// glGetString(GL_EXTENSIONS). The whole name must match, so a longer name that merely starts the
// same does not count.
bool hasExtension(const char* wanted) {
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const auto* name = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (name != nullptr && std::strcmp(name, wanted) == 0)
            return true;
    }
    return false;
}

// Mesa's software rasterisers keep textures in ordinary memory: a row-by-row upload straight from
// the host's frame is one copy, where a pixel buffer costs a second one.
bool rendersInSoftware() {
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return renderer != nullptr &&
           (std::strstr(renderer, "llvmpipe") != nullptr || std::strstr(renderer, "softpipe") != nullptr);
}

// Row y of one picture becomes row height - 1 - y of the other.
void copyTurnedOver(const std::uint8_t* from, std::uint8_t* to, int height, std::size_t rowBytes) {
    // With height 3, rows 0, 1, 2 land in rows 2, 1, 0. Both pictures must be packed without gaps
    // and must not overlap, as memcpy requires.
    for (int y = 0; y < height; ++y)
        std::memcpy(to + static_cast<std::size_t>(height - 1 - y) * rowBytes,
                    from + static_cast<std::size_t>(y) * rowBytes, rowBytes);
}

}  // namespace

// Members are initialised in the order the class declares them, and the size of unpackBuffer_ is
// computed from rowBytes_ and uploadsByRow_, so those two must stay declared before it. At 1920 x
// 1080 a row is 7680 bytes and a full buffer 8294400.
FrameTransfer::FrameTransfer(int width, int height)
    : width_(width),
      height_(height),
      rowBytes_(static_cast<std::size_t>(width) * 4),
      uploadsByRow_(rendersInSoftware()),
      unpackBuffer_(host::Buffer::create(GL_PIXEL_UNPACK_BUFFER,
                                         uploadsByRow_ ? 0 : rowBytes_ * static_cast<std::size_t>(height), nullptr,
                                         GL_STREAM_DRAW)),
      packInverts_(hasExtension("GL_MESA_pack_invert")) {
    if (!packInverts_) {
        packBuffer_ = host::genBuffer();
        glBindBuffer(GL_PIXEL_PACK_BUFFER, packBuffer_.get());
        glBufferData(GL_PIXEL_PACK_BUFFER, static_cast<GLsizeiptr>(rowBytes_ * static_cast<std::size_t>(height)),
                     nullptr, GL_STREAM_READ);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    }
}

void FrameTransfer::upload(const std::uint32_t* frame, const host::Texture& texture) {
    if (uploadsByRow_) {
        glBindTexture(GL_TEXTURE_2D, texture.name());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        const auto* rows = reinterpret_cast<const std::uint8_t*>(frame);
        // Row 0, the host's top row, goes to texture row height - 1, which is GL's top. GL reads
        // from the host's frame directly here, so no unpack buffer may be bound.
        for (int y = 0; y < height_; ++y)
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, height_ - 1 - y, width_, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                            rows + static_cast<std::size_t>(y) * rowBytes_);
        glBindTexture(GL_TEXTURE_2D, 0);
        return;
    }
    const std::size_t bytes = rowBytes_ * static_cast<std::size_t>(height_);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, unpackBuffer_.name());
    // Invalidating lets the driver hand out fresh storage instead of waiting until the previous
    // frame's transfer has finished with the old contents.
    void* mapped = glMapBufferRange(GL_PIXEL_UNPACK_BUFFER, 0, static_cast<GLsizeiptr>(bytes),
                                    GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT);
    if (mapped != nullptr) {
        copyTurnedOver(reinterpret_cast<const std::uint8_t*>(frame), static_cast<std::uint8_t*>(mapped), height_,
                       rowBytes_);
        // GL may not read from a buffer that is still mapped, so this has to come before
        // glTexSubImage2D.
        glUnmapBuffer(GL_PIXEL_UNPACK_BUFFER);
    }
    glBindTexture(GL_TEXTURE_2D, texture.name());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // With an unpack buffer bound, the null pointer means offset 0 in that buffer, not a missing
    // picture.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    // Left bound, it would make GL take the pointer of a later upload from ordinary memory as an
    // offset into this buffer.
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
}

void FrameTransfer::readBack(const host::Framebuffer& framebuffer, std::uint32_t* frame) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer.name());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    if (packInverts_) {
        glPixelStorei(kPackInvertMesa, GL_TRUE);
        glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, frame);
        // Pack inversion is state of the context, not of this read: left on, it would turn over
        // later reads by other code as well.
        glPixelStorei(kPackInvertMesa, GL_FALSE);
    } else {
        const std::size_t bytes = rowBytes_ * static_cast<std::size_t>(height_);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, packBuffer_.get());
        glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        // glReadPixels into a buffer may return before the pixels are there; mapping it for
        // reading waits until they are.
        const void* mapped = glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, static_cast<GLsizeiptr>(bytes), GL_MAP_READ_BIT);
        if (mapped != nullptr) {
            copyTurnedOver(static_cast<const std::uint8_t*>(mapped), reinterpret_cast<std::uint8_t*>(frame), height_,
                           rowBytes_);
            glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
        }
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
}

}  // namespace fractalume::frei0r
