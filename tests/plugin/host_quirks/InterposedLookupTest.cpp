// A host, or a tool it runs under (a GL tracer, a frame counter), that defines its own
// glXGetProcAddressARB sees every entry point the plugin resolves pass through it: the plugin
// looks GLX up in the host process, where the host's definition comes first, rather than in a
// GLX library of its own choosing. This program exports such a definition, as an LD_PRELOAD
// tracer's library does.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "host/GlxApi.h"
#include "tests/plugin/host_quirks/QuirkRig.h"

namespace {

std::atomic<int> lookedUpHere{0};
std::atomic<bool> sawFramebufferLookUp{false};

}  // namespace

extern "C" __GLXextFuncPtr glXGetProcAddressARB(const GLubyte* name) {
    using Lookup = __GLXextFuncPtr (*)(const GLubyte*);
    static const auto real = reinterpret_cast<Lookup>(dlsym(RTLD_NEXT, "glXGetProcAddressARB"));
    ++lookedUpHere;
    if (std::string(reinterpret_cast<const char*>(name)) == "glGenFramebuffers")
        sawFramebufferLookUp = true;
    return real ? real(name) : nullptr;
}

namespace fractalume::quirks {
namespace {

class InterposedLookupTest : public QuirkRig {};

TEST_F(InterposedLookupTest, EveryEntryPointThePluginResolvesPassesThroughTheHostsGlx) {
    lookedUpHere = 0;
    sawFramebufferLookUp = false;
    host::PluginInstance instance = instantiate();
    EXPECT_GT(lookedUpHere.load(), 100) << "the plugin resolved its GL entry points elsewhere";
    EXPECT_TRUE(sawFramebufferLookUp.load());
    // And what it resolved through the host's look-up draws: at the defaults, the input itself.
    const host::Image frame = render(instance);
    host::Rgba8 expected = picture_.pixel(kSize / 2, kSize / 2);
    expected.a = 255;
    EXPECT_TRUE(probeImagePixel(frame, kSize / 2, kSize / 2, expected));
}

}  // namespace
}  // namespace fractalume::quirks
