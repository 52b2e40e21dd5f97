// Move-only owners of OpenGL object names: the name is deleted when the owner goes, so an early
// return or a failing test assertion leaks nothing. Deleting needs the owning context current
// (with no current context the delete is silently dropped by libGL).
#pragma once

#include <utility>

#include "host/GlApi.h"

namespace fractalume::host {

// Holds one GL name, with 0 meaning empty, and leaves the deleting call to Traits::destroy. Both
// moves go through release(), which empties the source, so two owners never delete the same name.
template <typename Traits>
class UniqueGlObject {
public:
    UniqueGlObject() = default;
    // Takes over the name: the caller must not delete it as well.
    explicit UniqueGlObject(GLuint name) : name_(name) {}
    UniqueGlObject(UniqueGlObject&& other) noexcept : name_(other.release()) {}
    UniqueGlObject& operator=(UniqueGlObject&& other) noexcept {
        // An owner of 5 assigned from an owner of 7 deletes 5 and holds 7, and the source is left
        // with 0.
        if (this != &other)
            reset(other.release());
        return *this;
    }
    UniqueGlObject(const UniqueGlObject&) = delete;
    UniqueGlObject& operator=(const UniqueGlObject&) = delete;
    ~UniqueGlObject() { reset(); }

    GLuint get() const { return name_; }
    explicit operator bool() const { return name_ != 0; }

    // Gives the name up without deleting it; from here on the caller has to.
    GLuint release() {
        const GLuint name = name_;
        name_ = 0;
        return name;
    }
    // Deletes the held name before storing the new one, so the argument must not be the name
    // already held. Without an argument it just empties the owner, and a second call does nothing.
    void reset(GLuint name = 0) {
        if (name_ != 0)
            Traits::destroy(name_);
        name_ = name;
    }

private:
    GLuint name_ = 0;
};

struct TextureNameTraits {
    static void destroy(GLuint name) { glDeleteTextures(1, &name); }
};
struct FramebufferNameTraits {
    static void destroy(GLuint name) { glDeleteFramebuffers(1, &name); }
};
struct BufferNameTraits {
    static void destroy(GLuint name) { glDeleteBuffers(1, &name); }
};
struct VertexArrayNameTraits {
    static void destroy(GLuint name) { glDeleteVertexArrays(1, &name); }
};
// GL keeps a deleted shader alive while it is attached to a program, so this owner may go once the
// program is linked.
struct ShaderNameTraits {
    static void destroy(GLuint name) { glDeleteShader(name); }
};
struct ProgramNameTraits {
    static void destroy(GLuint name) { glDeleteProgram(name); }
};

using TextureName = UniqueGlObject<TextureNameTraits>;
using FramebufferName = UniqueGlObject<FramebufferNameTraits>;
using BufferName = UniqueGlObject<BufferNameTraits>;
using VertexArrayName = UniqueGlObject<VertexArrayNameTraits>;
using ShaderName = UniqueGlObject<ShaderNameTraits>;
using ProgramName = UniqueGlObject<ProgramNameTraits>;

// The name starts at 0, so if GL generates none the owner is empty and tests false.
inline TextureName genTexture() {
    GLuint name = 0;
    glGenTextures(1, &name);
    return TextureName(name);
}
inline FramebufferName genFramebuffer() {
    GLuint name = 0;
    glGenFramebuffers(1, &name);
    return FramebufferName(name);
}
inline BufferName genBuffer() {
    GLuint name = 0;
    glGenBuffers(1, &name);
    return BufferName(name);
}
inline VertexArrayName genVertexArray() {
    GLuint name = 0;
    glGenVertexArrays(1, &name);
    return VertexArrayName(name);
}

}  // namespace fractalume::host
