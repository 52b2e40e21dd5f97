/*
 * Keeps the GL contexts and the plugin library alive across tests and sorts the shader sources
 * that the driver dumped. Contexts and library are made on first use and then cached, a failure
 * included, so later callers get the same reason without another attempt. ProfileTest::SetUp ties
 * this together before each test. The dump functions read the shared folders value, so
 * setShaderFolders has to run before them.
 */
#include "tests/plugin/profiles/ProfileRig.h"

#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>

namespace fractalume::profile_test {
namespace {
ShaderFolders folders;

// A file that cannot be opened gives an empty string, which then matches no version line in
// dumpedShaders.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The first line that is not empty.
std::string firstLine(const std::string& text) {
    const size_t start = text.find_first_not_of('\n');
    if (start == std::string::npos)
        return "";
    // Without a closing newline find gives npos; the count is then huge and substr stops at the
    // end of the text.
    return text.substr(start, text.find('\n', start) - start);
}
}  // namespace

const std::vector<GlProfile>& bothProfiles() {
    static const std::vector<GlProfile> profiles{GlProfile::Compatibility, GlProfile::Core};
    return profiles;
}

std::string profileTestName(const testing::TestParamInfo<GlProfile>& info) {
    return info.param == GlProfile::Core ? "Core" : "Compat";
}

const ShaderFolders& shaderFolders() {
    return folders;
}
void setShaderFolders(ShaderFolders made) {
    folders = std::move(made);
}

host::GlContext* contextFor(GlProfile profile, std::string* error) {
    static std::map<GlProfile, std::optional<host::GlContext>> contexts;
    static std::map<GlProfile, std::string> failures;
    if (contexts.count(profile) == 0) {
        host::GlContextOptions options;
        options.profile = profile;
        auto made = host::GlContext::create(options);
        if (made) {
            contexts[profile].emplace(std::move(made).value());
        } else {
            // The empty entry marks the profile as tried, so creation is not repeated and the
            // stored reason is reported.
            contexts[profile] = std::nullopt;
            failures[profile] = made.error();
        }
    }
    auto& context = contexts[profile];
    if (!context) {
        if (error != nullptr)
            *error = failures[profile];
        return nullptr;
    }
    // Needed on cached contexts too, because a test for the other profile may have switched the
    // current one. The pointer returned stays owned by the static map.
    if (!context->makeCurrent()) {
        if (error != nullptr)
            *error = "cannot make the context current";
        return nullptr;
    }
    return &*context;
}

const host::PluginLibrary* plugin(std::string* error) {
    static std::optional<host::PluginLibrary> library;
    static std::string failure;
    static bool attempted = false;
    if (!attempted) {
        attempted = true;
        auto opened = host::PluginLibrary::open(FRACTALUME_PLUGIN);
        if (opened)
            library.emplace(std::move(opened).value());
        else
            failure = opened.error();
    }
    if (!library && error != nullptr)
        *error = failure;
    return library ? &*library : nullptr;
}

const char* shaderKindName(ShaderKind kind) {
    switch (kind) {
    case ShaderKind::QuadVertex:
        return "quad vertex shader";
    case ShaderKind::SpecialisedVertex:
        return "vertex shader of the specialised effect programs";
    case ShaderKind::EffectFragment:
        return "effect fragment shader";
    case ShaderKind::SpecialisedEffectFragment:
        return "specialised effect fragment shader";
    case ShaderKind::CopyFragment:
        return "copy fragment shader";
    }
    return "?";
}

void clearDumpedShaders() {
    for (const auto& entry : std::filesystem::directory_iterator(folders.dump))
        std::filesystem::remove(entry.path());
}

// Sorts by file name prefix and by marker text in the source; files with another prefix are
// skipped. The results follow directory order, which is unspecified.
std::vector<DumpedShader> dumpedShaders(const std::string& versionLine) {
    std::vector<DumpedShader> found;
    for (const auto& entry : std::filesystem::directory_iterator(folders.dump)) {
        const std::string name = entry.path().filename().string();
        std::string text = readFile(entry.path());
        if (firstLine(text) != versionLine)
            continue;
        if (name.rfind("VS_", 0) == 0) {
            const ShaderKind kind = text.find("#define FRACTALUME_") != std::string::npos
                                        ? ShaderKind::SpecialisedVertex
                                        : ShaderKind::QuadVertex;
            found.push_back({name, kind, std::move(text)});
        } else if (name.rfind("FS_", 0) == 0) {
            // The copy shader is told apart first, by its lack of uFeedback; the define then
            // separates the two effect variants.
            const ShaderKind kind = text.find("uFeedback") == std::string::npos ? ShaderKind::CopyFragment
                                    : text.find("#define FRACTALUME_") != std::string::npos
                                        ? ShaderKind::SpecialisedEffectFragment
                                        : ShaderKind::EffectFragment;
            found.push_back({name, kind, std::move(text)});
        }
    }
    return found;
}

void ProfileTest::SetUp() {
    std::string error;
    context_ = contextFor(GetParam(), &error);
    ASSERT_NE(context_, nullptr) << error;
    plugin_ = plugin(&error);
    ASSERT_NE(plugin_, nullptr) << error;
    // Cleared last, so that shaders dumped by earlier tests or during this setup do not appear in
    // the test's results.
    clearDumpedShaders();
}

// dumpedShaders compares the whole first line, so a source starting with "#version 150 core" would
// not match the line given here.
std::string expectedVersionLine(GlProfile profile) {
    return profile == GlProfile::Core ? "#version 150" : "#version 120";
}

}  // namespace fractalume::profile_test
