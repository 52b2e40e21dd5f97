// What the hardening groups (soak, host quirks, valgrind session) share: a GL context with the
// plugin loaded, an RAII instance, one frame the way a mixer renders it, and counters for the
// process's resident memory and the GL objects alive in the context.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <string>
#include <utility>

#include "FFGL.h"
#include "GlApi.h"
#include "MixedValue.h"
#include "PluginLibrary.h"

namespace fractalume::harden {

// An instance made by FF_INSTANTIATEGL for a viewport of the given size and ended by
// FF_DEINSTANTIATEGL; the plugin library and the context must outlive it.
class Instance {
public:
    Instance() = default;
    Instance(const host::PluginLibrary& library, int width, int height) : library_(&library) {
        const FFGLViewportStruct viewport{0, 0, static_cast<FFGLuint>(width), static_cast<FFGLuint>(height)};
        const FFMixed made = library.callWithPointer(FF_INSTANTIATEGL, &viewport);
        if (host::bitsOfMixed(made) != FF_FAIL && made.PointerValue != nullptr) id_ = made.PointerValue;
    }
    Instance(Instance&& other) noexcept : library_(other.library_), id_(std::exchange(other.id_, nullptr)) {}
    Instance& operator=(Instance&& other) noexcept {
        if (this != &other) {
            reset();
            library_ = other.library_;
            id_ = std::exchange(other.id_, nullptr);
        }
        return *this;
    }
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;
    ~Instance() { reset(); }

    FFInstanceID id() const { return id_; }
    explicit operator bool() const { return id_ != nullptr; }

    // FF_DEINSTANTIATEGL's answer, or FF_FAIL when there was nothing to end.
    FFUInt32 reset() {
        if (id_ == nullptr) return FF_FAIL;
        const FFUInt32 result = library_->call(FF_DEINSTANTIATEGL, host::mixedFromUInt(0), id_).UIntValue;
        id_ = nullptr;
        return result;
    }

    FFUInt32 setParameter(FFUInt32 index, float value) const {
        const SetParameterStruct request{index, host::mixedFromFloat(value)};
        return library_->callWithPointer(FF_SETPARAMETER, &request, id_).UIntValue;
    }

    float parameter(FFUInt32 index) const {
        return host::floatFromMixed(library_->callWithUInt(FF_GETPARAMETER, index, id_));
    }

    // One FF_PROCESSOPENGL with hostFramebuffer bound and the viewport at (0, 0, width, height),
    // as a mixer calls it.
    FFUInt32 renderFrame(GLuint inputTexture, int textureWidth, int textureHeight, GLuint hostFramebuffer,
                         int width, int height) const {
        FFGLTextureStruct texture{static_cast<FFUInt32>(textureWidth), static_cast<FFUInt32>(textureHeight),
                                  static_cast<FFUInt32>(textureWidth), static_cast<FFUInt32>(textureHeight),
                                  inputTexture};
        FFGLTextureStruct* inputs[1] = {&texture};
        ProcessOpenGLStruct frame{1, inputs, hostFramebuffer};
        glBindFramebuffer(GL_FRAMEBUFFER, hostFramebuffer);
        glViewport(0, 0, width, height);
        return library_->callWithPointer(FF_PROCESSOPENGL, &frame, id_).UIntValue;
    }

private:
    const host::PluginLibrary* library_ = nullptr;
    FFInstanceID id_ = nullptr;
};

// Resident set size of this process, from /proc/self/statm, in bytes.
inline long residentBytes() {
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    return resident * sysconf(_SC_PAGESIZE);
}

// Names in use in the current context, per kind, probed over 1..maxName. Mesa hands out the
// lowest free names, so a leak shows up inside a small range.
struct LiveGlObjects {
    int textures = 0, framebuffers = 0, programs = 0, shaders = 0, buffers = 0, vertexArrays = 0;

    bool operator==(const LiveGlObjects& o) const {
        return textures == o.textures && framebuffers == o.framebuffers && programs == o.programs &&
               shaders == o.shaders && buffers == o.buffers && vertexArrays == o.vertexArrays;
    }
    std::string describe() const {
        return "textures " + std::to_string(textures) + ", framebuffers " + std::to_string(framebuffers) +
               ", programs " + std::to_string(programs) + ", shaders " + std::to_string(shaders) + ", buffers " +
               std::to_string(buffers) + ", vertex arrays " + std::to_string(vertexArrays);
    }
};

inline LiveGlObjects countLiveGlObjects(GLuint maxName = 4096) {
    LiveGlObjects live;
    for (GLuint name = 1; name <= maxName; ++name) {
        live.textures += glIsTexture(name) ? 1 : 0;
        live.framebuffers += glIsFramebuffer(name) ? 1 : 0;
        live.programs += glIsProgram(name) ? 1 : 0;
        live.shaders += glIsShader(name) ? 1 : 0;
        live.buffers += glIsBuffer(name) ? 1 : 0;
        live.vertexArrays += glIsVertexArray(name) ? 1 : 0;
    }
    return live;
}

}  // namespace fractalume::harden
