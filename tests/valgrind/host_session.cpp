// One whole host session, run under valgrind's memcheck: load and probe the plugin, make an
// instance, draw 100 frames at two sizes with parameters changing, end the instance,
// FF_DEINITIALISE, unload. The program fails when an answer is wrong, and memcheck fails it on
// any error or definite leak.
#include <gtest/gtest.h>

#include "host/Framebuffer.h"
#include "host/GlContext.h"
#include "host/PluginHost.h"
#include "host/PluginInstance.h"
#include "host/TestCard.h"
#include "host/TextureTransfer.h"
#include "tests/support/PluginSession.h"
#include "tests/support/ValueOrFail.h"

using namespace fractalume::host;
using fractalume::test_support::builtPluginPath;
using fractalume::test_support::valueOrFail;

namespace {

TEST(HostSession, FromLoadToUnload) {
    const GlContext context = valueOrFail(GlContext::create(), "GL context");
    // PluginHost sends FF_DEINITIALISE and unloads the library as it goes out of scope.
    const PluginHost plugin = valueOrFail(PluginHost::open(builtPluginPath()), "plugin");
    ASSERT_EQ(plugin.parameters().size(), 15u) << "the probe found another parameter count";
    for (const ParameterInfo& parameter : plugin.parameters()) {
        char name[32] = {};
        GetStringStruct request{parameter.index, {name, sizeof name}};
        ASSERT_EQ(plugin.library().callWithPointer(FF_GET_PARAM_DISPLAY_NAME, &request).UIntValue, FF_SUCCESS)
            << "display name of parameter " << parameter.index;
    }

    struct Pass {
        int width, height;
    };
    for (const Pass pass : {Pass{32, 32}, Pass{48, 24}}) {
        SCOPED_TRACE(std::to_string(pass.width) + "x" + std::to_string(pass.height));
        const Texture input = valueOrFail(uploadImage(makeTestCard(pass.width, pass.height)), "input texture");
        const Framebuffer output = valueOrFail(Framebuffer::create(pass.width, pass.height), "host framebuffer");
        PluginInstance instance = valueOrFail(plugin.instantiate(output.rect()), "FF_INSTANTIATEGL");
        for (int frame = 0; frame < 50; ++frame) {
            const FFUInt32 index = static_cast<FFUInt32>(frame % plugin.parameters().size());
            ASSERT_EQ(instance.setParameter(index, static_cast<float>(frame % 10) / 9.0f), FF_SUCCESS) << frame;
            ASSERT_TRUE(instance.parameterDisplay(index).has_value()) << "display text at frame " << frame;
            ASSERT_EQ(instance.processFrame(input, output), FF_SUCCESS) << "frame " << frame;
        }
        EXPECT_FALSE(readFramebuffer(output).empty()) << "nothing to read back";
        EXPECT_EQ(instance.release(), FF_SUCCESS) << "FF_DEINSTANTIATEGL";
    }
}

}  // namespace
