// One whole host session, run under valgrind's memcheck: load and probe the plugin, make an
// instance, draw 100 frames at two sizes with parameters changing, end the instance,
// FF_DEINITIALISE, unload. Exits non-zero, with a line saying why, when an answer is wrong.
#include <cstdio>
#include <optional>

#include "host/Framebuffer.h"
#include "host/GlContext.h"
#include "host/MixedValue.h"
#include "host/PluginHost.h"
#include "host/PluginInstance.h"
#include "host/TestCard.h"
#include "host/TextureTransfer.h"

using namespace fractalume::host;

namespace {

int failed(const char* what) {
    std::fprintf(stderr, "host_session: %s\n", what);
    return 1;
}

int runSession(const GlContext&) {
    auto plugin = PluginHost::open(FRACTALUME_PLUGIN);
    if (!plugin)
        return failed(plugin.error().c_str());
    if (plugin->parameters().size() != 15)
        return failed("the probe did not find 15 parameters");
    for (const ParameterInfo& parameter : plugin->parameters()) {
        char name[32] = {};
        GetStringStruct request{parameter.index, {name, sizeof name}};
        if (plugin->library().callWithPointer(FF_GET_PARAM_DISPLAY_NAME, &request).UIntValue != FF_SUCCESS)
            return failed("a display name was refused");
    }

    struct Pass {
        int width, height;
    };
    for (const Pass pass : {Pass{32, 32}, Pass{48, 24}}) {
        auto input = uploadImage(makeTestCard(pass.width, pass.height));
        if (!input)
            return failed(input.error().c_str());
        auto output = Framebuffer::create(pass.width, pass.height);
        if (!output)
            return failed(output.error().c_str());
        auto instance = plugin->instantiate(output->rect());
        if (!instance)
            return failed(instance.error().c_str());
        for (int frame = 0; frame < 50; ++frame) {
            const FFUInt32 index = static_cast<FFUInt32>(frame % plugin->parameters().size());
            if (instance->setParameter(index, static_cast<float>(frame % 10) / 9.0f) != FF_SUCCESS)
                return failed("a parameter was refused");
            if (!instance->parameterDisplay(index))
                return failed("a display text was null");
            if (instance->processFrame(*input, *output) != FF_SUCCESS)
                return failed("a frame failed");
        }
        if (readFramebuffer(*output).empty())
            return failed("nothing to read back");
        if (instance->release() != FF_SUCCESS)
            return failed("FF_DEINSTANTIATEGL failed");
    }
    // PluginHost sends FF_DEINITIALISE and unloads the library as it goes out of scope.
    return 0;
}

}  // namespace

int main() {
    auto context = GlContext::create();
    if (!context)
        return failed(context.error().c_str());
    return runSession(*context);
}
