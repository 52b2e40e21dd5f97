// The sources the driver receives, as Mesa dumps them: GLSL 1.20 in a compatibility context,
// GLSL 1.50 in a core profile, one of each shader (and on the specialised path the effect's
// specialisations, each once), and each accepted by glslangValidator. The 1.50 forms,
// preprocessed, use none of the words that core profiles removed.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "host/PluginInstance.h"
#include "tests/plugin/profiles/ProfileRig.h"
#include "tests/support/ScopedEnvironment.h"

namespace fractalume::profile_test {
namespace {

struct ToolRun {
    int status = -1;
    std::string output;
};

ToolRun runTool(const std::string& command) {
    ToolRun run;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return run;
    std::array<char, 4096> chunk;
    size_t got = 0;
    while ((got = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0)
        run.output.append(chunk.data(), got);
    run.status = pclose(pipe);
    return run;
}

bool isWordCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// The first of the words that appears in the text as a whole word; empty when none does.
std::string firstWordFound(const std::string& text, const std::vector<std::string>& words) {
    for (const std::string& word : words) {
        for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
            const bool starts = at == 0 || !isWordCharacter(text[at - 1]);
            const bool ends = at + word.size() == text.size() || !isWordCharacter(text[at + word.size()]);
            if (starts && ends)
                return word;
        }
    }
    return "";
}

std::string stageOption(ShaderKind kind) {
    return kind == ShaderKind::QuadVertex || kind == ShaderKind::SpecialisedVertex ? "vert" : "frag";
}

// The dumped text copied to a file of the test's own, in single quotes for the shell.
std::string validatorInput(const DumpedShader& shader) {
    const auto path = shaderFolders().dump.parent_path() / ("glslang-" + shader.fileName);
    std::ofstream(path, std::ios::binary) << shader.text;
    return "'" + path.string() + "'";
}

class ShaderDialectTest : public ProfileTest {};

// An instance on the given program path (the plugin's FRACTALUME_TEST_PROGRAMS test aid).
host::Expected<host::PluginInstance> instanceOnPath(const host::PluginLibrary& library, const char* programs) {
    const test_support::ScopedProgramPath path(programs);
    return host::PluginInstance::create(library, host::PixelRect{0, 0, 64, 64});
}

TEST_P(ShaderDialectTest, DriverReceivesOneSourceOfEachShaderInTheContextsDialect) {
    {
        auto single = instanceOnPath(*plugin_, "single");
        ASSERT_TRUE(single) << single.error();
    }
    std::map<ShaderKind, int> singleCounts;
    for (const DumpedShader& shader : dumpedShaders(expectedVersionLine(GetParam())))
        ++singleCounts[shader.kind];
    EXPECT_EQ(singleCounts,
              (std::map<ShaderKind, int>{
                  {ShaderKind::QuadVertex, 1}, {ShaderKind::EffectFragment, 1}, {ShaderKind::CopyFragment, 1}}));
    clearDumpedShaders();

    auto instance = instanceOnPath(*plugin_, "specialised");
    ASSERT_TRUE(instance) << instance.error();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    const std::string versionLine = expectedVersionLine(GetParam());
    std::map<ShaderKind, int> counts;
    std::set<std::string> specialisations;
    for (const DumpedShader& shader : dumpedShaders(versionLine)) {
        ++counts[shader.kind];
        EXPECT_EQ(shader.text.rfind("\n" + versionLine + "\n", 0), 0u)
            << shaderKindName(shader.kind) << " does not begin with a newline and '" << versionLine << "'";
        if (shader.kind == ShaderKind::SpecialisedEffectFragment) {
            EXPECT_TRUE(specialisations.insert(shader.text).second) << "the same specialisation twice";
        }
    }
    EXPECT_GT(counts[ShaderKind::SpecialisedEffectFragment], 0);
    counts.erase(ShaderKind::SpecialisedEffectFragment);
    EXPECT_EQ(counts, (std::map<ShaderKind, int>{{ShaderKind::QuadVertex, 1},
                                                 {ShaderKind::SpecialisedVertex, 1},
                                                 {ShaderKind::EffectFragment, 1},
                                                 {ShaderKind::CopyFragment, 1}}));
    const std::string otherLine =
        expectedVersionLine(GetParam() == GlProfile::Core ? GlProfile::Compatibility : GlProfile::Core);
    EXPECT_TRUE(dumpedShaders(otherLine).empty()) << "sources in the other dialect reached the driver";
}

TEST_P(ShaderDialectTest, GlslangAcceptsEverySource) {
    auto instance = instanceOnPath(*plugin_, "specialised");
    ASSERT_TRUE(instance) << instance.error();
    const auto shaders = dumpedShaders(expectedVersionLine(GetParam()));
    ASSERT_GT(shaders.size(), 3u) << "the specialisations are missing";
    for (const DumpedShader& shader : shaders) {
        const ToolRun run =
            runTool(std::string(GLSLANG_VALIDATOR) + " -S " + stageOption(shader.kind) + " " + validatorInput(shader));
        EXPECT_EQ(run.status, 0) << shaderKindName(shader.kind) << ":\n" << run.output << "\n" << shader.text;
    }
}

// glslang still knows the compatibility words in a 1.50 core shader, so look for them in the
// preprocessed text: a strict core compiler refuses each of them.
TEST(ShaderDialectCoreTest, PreprocessedGlsl150UsesNoWordThatCoreProfilesRemoved) {
    std::string error;
    ASSERT_NE(contextFor(GlProfile::Core, &error), nullptr) << error;
    const host::PluginLibrary* library = plugin(&error);
    ASSERT_NE(library, nullptr) << error;
    clearDumpedShaders();
    auto instance = instanceOnPath(*library, "specialised");
    ASSERT_TRUE(instance) << instance.error();

    const std::vector<std::string> removedWords{"attribute", "varying", "texture2D", "gl_FragColor", "gl_FragData"};
    const auto shaders = dumpedShaders("#version 150");
    ASSERT_GT(shaders.size(), 3u) << "the specialisations are missing";
    for (const DumpedShader& shader : shaders) {
        const ToolRun run = runTool(std::string(GLSLANG_VALIDATOR) + " -E -S " + stageOption(shader.kind) + " " +
                                    validatorInput(shader));
        ASSERT_EQ(run.status, 0) << run.output;
        const std::string found = firstWordFound(run.output, removedWords);
        EXPECT_TRUE(found.empty()) << shaderKindName(shader.kind) << " uses '" << found << "':\n" << run.output;
        if (shader.kind != ShaderKind::QuadVertex && shader.kind != ShaderKind::SpecialisedVertex) {
            EXPECT_NE(run.output.find("out vec4 fragColour;"), std::string::npos) << run.output;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Profiles, ShaderDialectTest, testing::ValuesIn(bothProfiles()), profileTestName);

}  // namespace
}  // namespace fractalume::profile_test
