#include "source/render/InputTexels.h"

namespace fractalume {
namespace {

GLint levelParameter(GLint level, GLenum name) {
    GLint value = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, name, &value);
    return value;
}

GLint textureParameter(GLenum name) {
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    return value;
}

// The internal formats that store 8-bit linear red, green and blue; the sizes and types are
// checked as well, since an unsized format's storage is the driver's choice.
bool isPlainEightBitFormat(GLint internalFormat) {
    switch (internalFormat) {
    case GL_RGBA8:
    case GL_RGB8:
    case GL_RGBA:
    case GL_RGB:
        return true;
    default:
        return false;
    }
}

bool eightBitUnsignedNormalised(GLint level, GLenum sizeName, GLenum typeName) {
    return levelParameter(level, sizeName) == 8 && levelParameter(level, typeName) == GL_UNSIGNED_NORMALIZED;
}

}  // namespace

bool inputHandsOverPlainTexels(GLint width, GLint height) {
    // The component types are known from GL 3.0 on; an older context gets the round trip.
    if (!GLAD_GL_VERSION_3_0)
        return false;
    if (GLAD_GL_VERSION_3_3) {
        GLint sampler = 0;
        glGetIntegerv(GL_SAMPLER_BINDING, &sampler);
        if (sampler != 0)
            return false;
    }
    const GLint minFilter = textureParameter(GL_TEXTURE_MIN_FILTER);
    if (minFilter != GL_NEAREST && minFilter != GL_LINEAR)
        return false;
    const GLint magFilter = textureParameter(GL_TEXTURE_MAG_FILTER);
    if (magFilter != GL_NEAREST && magFilter != GL_LINEAR)
        return false;
    // Without mipmap filtering only the base level is sampled; one other than 0 is left to the
    // round trip, which also keeps a level beyond the driver's range out of the queries below.
    if (textureParameter(GL_TEXTURE_BASE_LEVEL) != 0)
        return false;
    const GLint level = 0;
    if (levelParameter(level, GL_TEXTURE_WIDTH) != width || levelParameter(level, GL_TEXTURE_HEIGHT) != height)
        return false;
    if (levelParameter(level, GL_TEXTURE_COMPRESSED) != GL_FALSE ||
        !isPlainEightBitFormat(levelParameter(level, GL_TEXTURE_INTERNAL_FORMAT)))
        return false;
    return eightBitUnsignedNormalised(level, GL_TEXTURE_RED_SIZE, GL_TEXTURE_RED_TYPE) &&
           eightBitUnsignedNormalised(level, GL_TEXTURE_GREEN_SIZE, GL_TEXTURE_GREEN_TYPE) &&
           eightBitUnsignedNormalised(level, GL_TEXTURE_BLUE_SIZE, GL_TEXTURE_BLUE_TYPE);
}

}  // namespace fractalume
