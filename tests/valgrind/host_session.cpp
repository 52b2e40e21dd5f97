// One whole host session, run under valgrind's memcheck: load and probe the plugin, make an
// instance, draw 100 frames at two sizes with parameters changing, end the instance,
// FF_DEINITIALISE, unload. Then the same in a core-profile context, where the plugin compiles
// GLSL 1.50, with a driver that refuses the effect's fragment shader first (Mesa's shader
// replacement: the sources are dumped to one folder, and a broken file of the same name in
// another is compiled instead). Exits non-zero, with a line saying why, when an answer is wrong.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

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

struct ShaderFolders {
    std::filesystem::path dump, replacement;
};

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string lastLogLine;
void keepLogLine(const char* line) {
    lastLogLine = line != nullptr ? line : "";
}

// A refused instantiation logs one line and fails; once the driver compiles again, an instance
// in the same context draws.
int runRefusedShader(const ShaderFolders& folders) {
    auto plugin = PluginHost::open(FRACTALUME_PLUGIN);
    if (!plugin)
        return failed(plugin.error().c_str());
    plugin->library().setLogCallback(keepLogLine);
    auto input = uploadImage(makeTestCard(32, 32));
    auto output = Framebuffer::create(32, 32);
    if (!input || !output)
        return failed("cannot make the host's textures in the core profile");
    {
        auto instance = plugin->instantiate(output->rect());
        if (!instance)
            return failed(instance.error().c_str());
    }
    std::filesystem::path replacement;
    for (const auto& entry : std::filesystem::directory_iterator(folders.dump)) {
        const std::string text = readFile(entry.path());
        if (text.find("#version 150") != std::string::npos && text.find("uFeedback") != std::string::npos)
            replacement = folders.replacement / entry.path().filename();
    }
    if (replacement.empty())
        return failed("Mesa dumped no GLSL 1.50 effect shader");
    std::ofstream(replacement) << "\n#version 150\nnot a shader;\n";
    if (plugin->instantiate(output->rect()))
        return failed("the plugin made an instance with its shader refused");
    if (lastLogLine.find("the effect fragment shader (GLSL 1.50) does not compile") == std::string::npos)
        return failed("the refused shader was not logged");
    std::filesystem::remove(replacement);

    auto instance = plugin->instantiate(output->rect());
    if (!instance)
        return failed(instance.error().c_str());
    for (int frame = 0; frame < 10; ++frame)
        if (instance->processFrame(*input, *output) != FF_SUCCESS)
            return failed("a frame failed in the core profile");
    if (instance->release() != FF_SUCCESS)
        return failed("FF_DEINSTANTIATEGL failed in the core profile");
    return 0;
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
    // Mesa reads these once, at the first shader compiled in the process.
    std::string scratch = (std::filesystem::temp_directory_path() / "host-session-XXXXXX").string();
    if (mkdtemp(scratch.data()) == nullptr)
        return failed("cannot make a scratch folder");
    const ShaderFolders folders{std::filesystem::path(scratch) / "dump", std::filesystem::path(scratch) / "replace"};
    std::filesystem::create_directory(folders.dump);
    std::filesystem::create_directory(folders.replacement);
    setenv("MESA_SHADER_DUMP_PATH", folders.dump.c_str(), 1);
    setenv("MESA_SHADER_READ_PATH", folders.replacement.c_str(), 1);

    int result = 0;
    {
        auto context = GlContext::create();
        if (!context)
            return failed(context.error().c_str());
        result = runSession(*context);
    }
    if (result == 0) {
        GlContextOptions core;
        core.profile = GlProfile::Core;
        auto context = GlContext::create(core);
        if (!context)
            return failed(context.error().c_str());
        result = runRefusedShader(folders);
    }
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
    return result;
}
