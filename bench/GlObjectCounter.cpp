/*
 * Observes GL object creation by placing its own functions in front of libGL's. The exported
 * functions at the end call the real ones found with dlsym, and the lookup functions also swap a
 * creator's address for a wrapper from a table. Wrappers and exported creators call through first
 * and then report to note, which adds to one shared tally while the calling thread has counting
 * switched on. Wrappers stay installed outside a counting scope, where they cost a call and a flag
 * test.
 */
#include "bench/GlObjectCounter.h"

#include <GL/glx.h>
#include <dlfcn.h>

#include <cstring>

namespace fractalume::bench {
namespace {

enum class Kind { Texture, Framebuffer, Renderbuffer, Buffer, VertexArray, Shader, Program, Other };

// Per thread, so objects made by other threads, such as a driver's workers, are left out. The
// tally itself is shared and has no lock, so one thread at a time may have counting open.
thread_local bool tCounting = false;
GlObjectTally gTally;
// Counts table slots that have been filled, not lookups, and leaves out the creators exported
// directly below.
std::size_t gWrapped = 0;

// GL rejects a negative count and creates nothing for zero, so both are ignored; a negative value
// cast to size_t would become huge. A call that generates 3 textures adds 3.
void note(Kind kind, long count) {
    if (!tCounting || count <= 0)
        return;
    const auto n = static_cast<std::size_t>(count);
    switch (kind) {
    case Kind::Texture:
        gTally.textures += n;
        break;
    case Kind::Framebuffer:
        gTally.framebuffers += n;
        break;
    case Kind::Renderbuffer:
        gTally.renderbuffers += n;
        break;
    case Kind::Buffer:
        gTally.buffers += n;
        break;
    case Kind::VertexArray:
        gTally.vertexArrays += n;
        break;
    case Kind::Shader:
        gTally.shaders += n;
        break;
    case Kind::Program:
        gTally.programs += n;
        break;
    case Kind::Other:
        gTally.other += n;
        break;
    }
}

using GenFn = void(APIENTRY*)(GLsizei, GLuint*);
using CreateTargetFn = void(APIENTRY*)(GLenum, GLsizei, GLuint*);
using CreateShaderFn = GLuint(APIENTRY*)(GLenum);
using CreateProgramFn = GLuint(APIENTRY*)();
using FenceSyncFn = GLsync(APIENTRY*)(GLenum, GLbitfield);
using GenListsFn = GLuint(APIENTRY*)(GLsizei);

// One wrapper per entry point: each needs its own slot for the real function.
template <int Slot, Kind K>
struct Gen {
    // wrapIfCreator fills this before it gives out the address of wrap, so wrap can call it
    // without a null test. Two table rows with the same Slot and Kind would share this pointer,
    // and the second would end up calling the first one's function.
    static inline GenFn real = nullptr;
    static void APIENTRY wrap(GLsizei n, GLuint* names) {
        real(n, names);
        note(K, n);
    }
};
template <int Slot, Kind K>
struct CreateWithTarget {
    // Same scheme as Gen, for creators that take a target ahead of the count.
    static inline CreateTargetFn real = nullptr;
    static void APIENTRY wrap(GLenum target, GLsizei n, GLuint* names) {
        real(target, n, names);
        note(K, n);
    }
};
template <int Slot>
struct CreateShader {
    static inline CreateShaderFn real = nullptr;
    static GLuint APIENTRY wrap(GLenum stage) {
        const GLuint name = real(stage);
        // Zero is GL's failure result here, so a rejected stage adds nothing to the tally.
        if (name != 0)
            note(Kind::Shader, 1);
        return name;
    }
};
template <int Slot>
struct CreateProgram {
    static inline CreateProgramFn real = nullptr;
    static GLuint APIENTRY wrap() {
        const GLuint name = real();
        if (name != 0)
            note(Kind::Program, 1);
        return name;
    }
};
struct FenceSync {
    static inline FenceSyncFn real = nullptr;
    // A sync object is a pointer rather than an integer name, so failure shows as null.
    static GLsync APIENTRY wrap(GLenum condition, GLbitfield flags) {
        GLsync sync = real(condition, flags);
        if (sync != nullptr)
            note(Kind::Other, 1);
        return sync;
    }
};

// The function pointers are stored as void pointers so that wrappers of different signatures fit
// in one table. This relies on the platform letting the two kinds convert, as dlsym does.
struct WrappedEntry {
    const char* name;
    void* wrapper;
    void** realSlot;
};

template <typename W>
WrappedEntry entry(const char* name) {
    return WrappedEntry{name, reinterpret_cast<void*>(&W::wrap), reinterpret_cast<void**>(&W::real)};
}

const WrappedEntry* wrappedEntries(std::size_t& count) {
    // A new row needs a slot number not yet used with the same template and kind. The
    // direct-state-access creators without a target share the signature of the glGen functions, so
    // they reuse Gen.
    static const WrappedEntry kEntries[] = {
        entry<Gen<0, Kind::Texture>>("glGenTextures"),
        entry<Gen<1, Kind::Texture>>("glGenTexturesEXT"),
        entry<Gen<2, Kind::Framebuffer>>("glGenFramebuffers"),
        entry<Gen<3, Kind::Framebuffer>>("glGenFramebuffersEXT"),
        entry<Gen<4, Kind::Renderbuffer>>("glGenRenderbuffers"),
        entry<Gen<5, Kind::Renderbuffer>>("glGenRenderbuffersEXT"),
        entry<Gen<6, Kind::Buffer>>("glGenBuffers"),
        entry<Gen<7, Kind::Buffer>>("glGenBuffersARB"),
        entry<Gen<8, Kind::VertexArray>>("glGenVertexArrays"),
        entry<Gen<9, Kind::VertexArray>>("glGenVertexArraysAPPLE"),
        entry<Gen<10, Kind::Other>>("glGenSamplers"),
        entry<Gen<11, Kind::Other>>("glGenQueries"),
        entry<Gen<12, Kind::Other>>("glGenQueriesARB"),
        entry<Gen<13, Kind::Other>>("glGenProgramPipelines"),
        entry<Gen<14, Kind::Other>>("glGenTransformFeedbacks"),
        entry<CreateWithTarget<0, Kind::Texture>>("glCreateTextures"),
        entry<Gen<15, Kind::Framebuffer>>("glCreateFramebuffers"),
        entry<Gen<16, Kind::Renderbuffer>>("glCreateRenderbuffers"),
        entry<Gen<17, Kind::Buffer>>("glCreateBuffers"),
        entry<Gen<18, Kind::VertexArray>>("glCreateVertexArrays"),
        entry<Gen<19, Kind::Other>>("glCreateSamplers"),
        entry<CreateWithTarget<1, Kind::Other>>("glCreateQueries"),
        entry<Gen<20, Kind::Other>>("glCreateProgramPipelines"),
        entry<CreateShader<0>>("glCreateShader"),
        entry<CreateShader<1>>("glCreateShaderObjectARB"),
        entry<CreateProgram<0>>("glCreateProgram"),
        entry<CreateProgram<1>>("glCreateProgramObjectARB"),
        entry<FenceSync>("glFenceSync"),
    };
    count = sizeof kEntries / sizeof kEntries[0];
    return kEntries;
}

using GetProcFn = __GLXextFuncPtr (*)(const GLubyte*);

GetProcFn realGetProcAddress() {
    // RTLD_NEXT skips the executable's own definition. An ordinary lookup would find the function
    // exported below, which would then call itself without end.
    static GetProcFn real = reinterpret_cast<GetProcFn>(dlsym(RTLD_NEXT, "glXGetProcAddressARB"));
    return real;
}

// Hands out the wrapper for a creator, remembering the real entry point behind it.
void* wrapIfCreator(const char* name, void* real) {
    // An entry point the driver lacks stays null, so a caller that tests for missing functions
    // still sees them as missing.
    if (real == nullptr)
        return nullptr;
    std::size_t count = 0;
    const WrappedEntry* entries = wrappedEntries(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (std::strcmp(entries[i].name, name) != 0)
            continue;
        // The first lookup fixes the real pointer and counts the row; later ones return the same
        // wrapper. Asking for glGenBuffers twice therefore raises gWrapped by 1. GLX entry points
        // do not depend on the context, so the stored pointer stays usable.
        if (*entries[i].realSlot == nullptr) {
            *entries[i].realSlot = real;
            ++gWrapped;
        }
        return entries[i].wrapper;
    }
    return real;
}

__GLXextFuncPtr lookUp(const GLubyte* procName) {
    GetProcFn real = realGetProcAddress();
    if (real == nullptr || procName == nullptr)
        return nullptr;
    void* function = reinterpret_cast<void*>(real(procName));
    return reinterpret_cast<__GLXextFuncPtr>(wrapIfCreator(reinterpret_cast<const char*>(procName), function));
}

template <typename Fn>
Fn realExport(const char* name) {
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

}  // namespace

void beginCountingGlObjects() {
    // The tally is reset before counting starts, so opening a second scope inside the first
    // discards what was counted so far.
    gTally = GlObjectTally{};
    tCounting = true;
}

GlObjectTally endCountingGlObjects() {
    tCounting = false;
    return gTally;
}

std::size_t wrappedGlEntryPoints() {
    return gWrapped;
}

}  // namespace fractalume::bench

using namespace fractalume::bench;

// Interposed for every library in the process: they bind to the executable's definitions first.
extern "C" {

// C linkage and global scope keep the plain symbol name, which the dynamic linker needs to match
// references from other libraries to this definition.
__GLXextFuncPtr glXGetProcAddressARB(const GLubyte* procName) {
    return lookUp(procName);
}

void (*glXGetProcAddress(const GLubyte* procName))(void) {
    return lookUp(procName);
}

void APIENTRY glGenTextures(GLsizei n, GLuint* textures) {
    // Resolved on the first call and kept, so later calls do not pay for a symbol search inside a
    // measured frame.
    static const GenFn real = realExport<GenFn>("glGenTextures");
    real(n, textures);
    note(Kind::Texture, n);
}

GLuint APIENTRY glGenLists(GLsizei range) {
    static const GenListsFn real = realExport<GenListsFn>("glGenLists");
    const GLuint first = real(range);
    // Display lists come as a contiguous block: a range of 5 that succeeds adds 5, and a first
    // name of zero means none were made.
    if (first != 0)
        note(Kind::Other, range);
    return first;
}

}  // extern "C"
