/*
 * Carries pictures between memory and GL, reversing the row order on each crossing. Uploads flip a
 * copy and pass it to Texture::create; reads save the caller's state, select the source, fetch the
 * rectangle and flip the result. The byte and float variants take the same steps and differ in
 * pixel type.
 */
#include "host/TextureTransfer.h"

namespace fractalume::host {
namespace {

// Keeps the caller's read framebuffer and pack alignment.
class ReadStateGuard {
public:
    // Has to be constructed before prepareRead, which overwrites all three values saved here.
    ReadStateGuard() {
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &framebuffer_);
        glGetIntegerv(GL_PACK_ALIGNMENT, &alignment_);
        glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &packBuffer_);
    }
    ~ReadStateGuard() {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(framebuffer_));
        glPixelStorei(GL_PACK_ALIGNMENT, alignment_);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(packBuffer_));
    }

private:
    GLint framebuffer_ = 0;
    GLint alignment_ = 4;
    GLint packBuffer_ = 0;
};

void prepareRead(GLuint framebuffer) {
    // glReadBuffer acts on the framebuffer bound for reading, so the bind comes first. Framebuffer
    // 0 has no colour attachments, hence the two branches.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    if (framebuffer == 0) {
        // The default framebuffer of a pbuffer context is single-buffered.
        GLint doubleBuffered = GL_FALSE;
        glGetIntegerv(GL_DOUBLEBUFFER, &doubleBuffered);
        glReadBuffer(doubleBuffered ? GL_BACK : GL_FRONT);
    } else {
        glReadBuffer(GL_COLOR_ATTACHMENT0);
    }
    // Packs the rows without padding, as the image that receives them expects.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // With a pack buffer bound, glReadPixels would take the destination pointer as an offset into
    // that buffer instead of writing to memory.
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
}

}  // namespace

Expected<Texture> uploadImage(const Image& image, const SamplerSettings& sampler) {
    // The flipped copy only has to live through the call, since glTexImage2D has read the pixels
    // by the time it returns.
    const Image glOrder = image.flippedVertically();
    return Texture::create(image.width(), image.height(), PixelFormat::RGBA8, glOrder.data(), sampler);
}

Expected<Texture> uploadFloatImage(const FloatImage& image, const SamplerSettings& sampler) {
    const FloatImage glOrder = image.flippedVertically();
    return Texture::create(image.width(), image.height(), PixelFormat::RGBA32F, glOrder.data(), sampler);
}

FloatImage makeUvImage(int width, int height) {
    FloatImage uv(width, height);
    for (int y = 0; y < height; ++y) {
        // Row 0 is the top, so it gets the largest v: with a height of 4, y = 0 gives 3.5 / 4 =
        // 0.875 and y = 3 gives 0.125. The half texel puts the value at the pixel's centre.
        const float v = (static_cast<float>(height - 1 - y) + 0.5f) / static_cast<float>(height);
        for (int x = 0; x < width; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(width);
            uv.setPixel(x, y, RgbaF{u, v, 0.0f, 1.0f});
        }
    }
    return uv;
}

Expected<Texture> makeUvTexture(int width, int height, const SamplerSettings& sampler) {
    return uploadFloatImage(makeUvImage(width, height), sampler);
}

Image readPixels(GLuint framebuffer, const PixelRect& rect) {
    Image glOrder(rect.width, rect.height);
    // An empty rectangle returns before any GL state is read or changed.
    if (glOrder.empty())
        return glOrder;
    ReadStateGuard keepState;
    prepareRead(framebuffer);
    glReadPixels(rect.x, rect.y, rect.width, rect.height, GL_RGBA, GL_UNSIGNED_BYTE, glOrder.data());
    return glOrder.flippedVertically();
}

// From a float framebuffer this keeps values that readPixels would round to 8 bits.
FloatImage readFloatPixels(GLuint framebuffer, const PixelRect& rect) {
    FloatImage glOrder(rect.width, rect.height);
    if (glOrder.empty())
        return glOrder;
    ReadStateGuard keepState;
    prepareRead(framebuffer);
    glReadPixels(rect.x, rect.y, rect.width, rect.height, GL_RGBA, GL_FLOAT, glOrder.data());
    return glOrder.flippedVertically();
}

Image readFramebuffer(const Framebuffer& framebuffer) {
    return readPixels(framebuffer.name(), framebuffer.rect());
}

FloatImage readFloatFramebuffer(const Framebuffer& framebuffer) {
    return readFloatPixels(framebuffer.name(), framebuffer.rect());
}

}  // namespace fractalume::host
