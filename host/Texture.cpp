/*
 * Creates 2D textures and sets their filtering and wrapping. Creation refuses sizes GL cannot hold
 * before it touches any state, then allocates the storage and turns a GL error into a message.
 * Both entry points bind the texture to work on it and put the caller's binding back on return.
 */
#include "host/Texture.h"

#include <string>

#include "host/GlErrors.h"

namespace fractalume::host {
namespace {

// Keeps the caller's texture binding on the active unit.
class TextureBindingGuard {
public:
    // The binding belongs to the active texture unit, so the unit must not change while a guard is
    // alive, or the old texture would be restored on the wrong one.
    TextureBindingGuard() { glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous_); }
    ~TextureBindingGuard() { glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous_)); }

private:
    GLint previous_ = 0;
};

void applySampler(const SamplerSettings& sampler) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, sampler.minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, sampler.magFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, sampler.wrapS);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, sampler.wrapT);
}

}  // namespace

Expected<Texture> Texture::create(int width, int height, PixelFormat format, const void* pixels,
                                  const SamplerSettings& sampler) {
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    if (width <= 0 || height <= 0)
        return Error{"cannot create a " + size + " texture: empty size"};
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (width > maxSize || height > maxSize)
        return Error{"cannot create a " + size + " texture: the GL limit is " + std::to_string(maxSize) + " pixels"};

    // Drops errors left by earlier calls, so that the check below reports only what happened in
    // this function.
    clearGlErrors();
    // Declared before name, so on the error path it is destroyed after it and has the last word on
    // the binding.
    TextureBindingGuard keepBinding;
    TextureName name = genTexture();
    glBindTexture(GL_TEXTURE_2D, name.get());
    applySampler(sampler);
    GLint previousAlignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &previousAlignment);
    // The rows are tightly packed. Under an alignment of 8, an RGBA8 row of 3 texels (12 bytes)
    // would be read as 16 and the picture would shear.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (format == PixelFormat::RGBA8)
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    else
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, width, height, 0, GL_RGBA, GL_FLOAT, pixels);
    // Restored before the error check, so that success and failure both leave the caller's
    // alignment in place.
    glPixelStorei(GL_UNPACK_ALIGNMENT, previousAlignment);
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR)
        return Error{"cannot create a " + size + " texture: " + glErrorName(error)};
    return Texture(std::move(name), width, height, format);
}

void Texture::setSampler(const SamplerSettings& sampler) {
    TextureBindingGuard keepBinding;
    glBindTexture(GL_TEXTURE_2D, name_.get());
    applySampler(sampler);
}

}  // namespace fractalume::host
