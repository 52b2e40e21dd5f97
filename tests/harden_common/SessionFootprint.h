// What the hardening groups (soak, host quirks, valgrind session) measure a session by: the
// process's resident memory and the GL objects alive in the current context.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <string>

#include "host/GlApi.h"

namespace fractalume::harden {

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
