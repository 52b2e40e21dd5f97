// One whole host session, run under valgrind's memcheck: load and probe the plugin, make an
// instance, draw 100 frames at two sizes with parameters changing, end the instance,
// FF_DEINITIALISE, unload. Then in a core-profile context, where the plugin compiles GLSL 1.50,
// an instantiation that the driver refuses and one that works once it compiles again. The
// program fails when an answer is wrong, and memcheck fails it on any error or definite leak.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "host/Framebuffer.h"
#include "host/GlContext.h"
#include "host/PluginHost.h"
#include "host/PluginInstance.h"
#include "host/TestCard.h"
#include "host/TextureTransfer.h"
#include "tests/support/PluginSession.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/ValueOrFail.h"

using namespace fractalume::host;
using fractalume::test_support::builtPluginPath;
using fractalume::test_support::valueOrFail;

namespace {

// Mesa's shader replacement: every source compiled is dumped to one folder, and a file of the
// same name in the other is compiled in its place. Mesa reads the two variables once, at the
// first shader compiled in the process, so they are set before any test runs.
class ShaderFolders : public ::testing::Environment {
public:
    void SetUp() override { folders_.emplace(); }
    void TearDown() override { folders_.reset(); }
    std::filesystem::path dump() const { return folders_->dump(); }
    std::filesystem::path replacement() const { return folders_->replacement(); }

private:
    std::optional<fractalume::test_support::MesaShaderFolders> folders_;
};
ShaderFolders* const shaderFolders =
    static_cast<ShaderFolders*>(::testing::AddGlobalTestEnvironment(new ShaderFolders));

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

TEST(HostSession, CoreProfileWithARefusedShader) {
    // The single program only: each instance of the specialised path compiles fourteen programs,
    // minutes under memcheck, and the session above already runs that path.
    const fractalume::test_support::ScopedProgramPath singleProgram("single");
    GlContextOptions core;
    core.profile = GlProfile::Core;
    const GlContext context = valueOrFail(GlContext::create(core), "core-profile GL context");
    const PluginHost plugin = valueOrFail(PluginHost::open(builtPluginPath()), "plugin");
    plugin.library().setLogCallback(keepLogLine);
    const Texture input = valueOrFail(uploadImage(makeTestCard(32, 32)), "input texture");
    const Framebuffer output = valueOrFail(Framebuffer::create(32, 32), "host framebuffer");
    valueOrFail(plugin.instantiate(output.rect()), "FF_INSTANTIATEGL").release();

    std::filesystem::path replacement;
    for (const auto& entry : std::filesystem::directory_iterator(shaderFolders->dump())) {
        const std::string text = readFile(entry.path());
        if (text.find("#version 150") != std::string::npos && text.find("uFeedback") != std::string::npos &&
            text.find("#define FRACTALUME_") == std::string::npos)
            replacement = shaderFolders->replacement() / entry.path().filename();
    }
    ASSERT_FALSE(replacement.empty()) << "Mesa dumped no GLSL 1.50 effect shader";
    std::ofstream(replacement) << "\n#version 150\nnot a shader;\n";
    EXPECT_FALSE(plugin.instantiate(output.rect()).ok()) << "an instance with its shader refused";
    EXPECT_NE(lastLogLine.find("the effect fragment shader (GLSL 1.50) does not compile"), std::string::npos)
        << lastLogLine;
    std::filesystem::remove(replacement);

    PluginInstance instance = valueOrFail(plugin.instantiate(output.rect()), "FF_INSTANTIATEGL after the refusal");
    for (int frame = 0; frame < 10; ++frame)
        ASSERT_EQ(instance.processFrame(input, output), FF_SUCCESS) << "frame " << frame;
    EXPECT_EQ(instance.release(), FF_SUCCESS) << "FF_DEINSTANTIATEGL";
    plugin.library().setLogCallback(nullptr);
}

}  // namespace
