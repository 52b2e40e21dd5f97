// The GL objects alive in the current context, per kind: what a session must not leave behind.
#pragma once

#include <string>

#include "host/GlApi.h"

namespace fractalume::test_support {

struct LiveGlObjects {
    int textures = 0, framebuffers = 0, programs = 0, shaders = 0, buffers = 0, vertexArrays = 0;

    bool operator==(const LiveGlObjects& o) const {
        return textures == o.textures && framebuffers == o.framebuffers && programs == o.programs &&
               shaders == o.shaders && buffers == o.buffers && vertexArrays == o.vertexArrays;
    }
    std::string describe() const;
};

// Names in use, probed over 1..maxName. Mesa hands out the lowest free names, so a leak shows up
// inside a small range.
LiveGlObjects countLiveGlObjects(GLuint maxName = 4096);

}  // namespace fractalume::test_support
