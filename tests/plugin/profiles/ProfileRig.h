// What the profile tests share: one compatibility and one core-profile context for the whole
// test program, the plugin library, and the driver's view of the shaders the plugin compiled.
//
// main() points Mesa's shader dump and replacement folders (MESA_SHADER_DUMP_PATH and
// MESA_SHADER_READ_PATH) at two scratch folders before the first shader is compiled, since Mesa
// reads them only once per process. Every source the plugin hands to the driver then shows up
// in the dump folder, and a file of the same name in the replacement folder is compiled instead:
// a driver that refuses a shader, simulated without touching the plugin.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/GlContext.h"
#include "host/Image.h"
#include "host/PluginLibrary.h"

namespace fractalume::profile_test {

using host::GlProfile;

// Both profiles, for INSTANTIATE_TEST_SUITE_P.
const std::vector<GlProfile>& bothProfiles();
std::string profileTestName(const testing::TestParamInfo<GlProfile>& info);

struct ShaderFolders {
    std::filesystem::path dump;
    std::filesystem::path replacement;
};
// Made and exported by main() before any GL work.
const ShaderFolders& shaderFolders();
void setShaderFolders(ShaderFolders folders);

// The context of that profile, made current; null with the reason in *error.
host::GlContext* contextFor(GlProfile profile, std::string* error);
// Null, with the reason in *error, when the plugin does not load.
const host::PluginLibrary* plugin(std::string* error);

// SpecialisedEffectFragment: the effect fragment shader with the defines of one of the
// specialisations that a software renderer draws with.
enum class ShaderKind { QuadVertex, SpecialisedVertex, EffectFragment, SpecialisedEffectFragment, CopyFragment };
const char* shaderKindName(ShaderKind kind);

// One source as the driver received it.
struct DumpedShader {
    std::string fileName;  // the name a replacement must have
    ShaderKind kind;
    std::string text;
};
// Forgets what was dumped so far, so that the folder shows only what is compiled next.
void clearDumpedShaders();
// Every dumped source whose #version line is versionLine ("#version 120" or "#version 150").
std::vector<DumpedShader> dumpedShaders(const std::string& versionLine);

// Fixture base: the context of the parameter's profile is current, the plugin is loaded and
// the dump folder is empty.
class ProfileTest : public testing::TestWithParam<GlProfile> {
protected:
    void SetUp() override;

    host::GlContext* context_ = nullptr;
    const host::PluginLibrary* plugin_ = nullptr;
};

// The #version line the plugin should use in a context of this profile.
std::string expectedVersionLine(GlProfile profile);

}  // namespace fractalume::profile_test
