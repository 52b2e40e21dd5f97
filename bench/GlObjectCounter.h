// Counts the GL objects that the calling thread creates while a counting scope is open. The
// benchmark executable defines glXGetProcAddress(ARB) and the OpenGL 1.1 creators itself, so a
// plugin that resolves its entry points through glXGetProcAddress or links libGL directly gets
// counting wrappers for every call that creates a name; everything else is passed through.
#pragma once

#include <cstddef>

namespace fractalume::bench {

struct GlObjectTally {
    std::size_t textures = 0;
    std::size_t framebuffers = 0;
    std::size_t renderbuffers = 0;
    std::size_t buffers = 0;
    std::size_t vertexArrays = 0;
    std::size_t shaders = 0;
    std::size_t programs = 0;
    std::size_t other = 0;  // samplers, queries, pipelines, transform feedbacks, syncs, lists

    std::size_t total() const {
        return textures + framebuffers + renderbuffers + buffers + vertexArrays + shaders + programs + other;
    }
};

void beginCountingGlObjects();
GlObjectTally endCountingGlObjects();

// How many creator entry points handed out a counting wrapper so far; 0 means a plugin could
// not have been observed.
std::size_t wrappedGlEntryPoints();

}  // namespace fractalume::bench
