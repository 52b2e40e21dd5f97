// A driver that refuses one of the plugin's shaders, simulated with Mesa's shader replacement
// (see ProfileRig.h), in both profiles, with the instances on the specialised program path so
// that a refused specialisation is among the cases: FF_INSTANTIATEGL answers FF_FAIL, the host's log gets
// one line naming the shader and the driver's reason, every GL object the attempt made is gone,
// no GL error and no changed state is left behind, a host that keeps the failed answer as an
// instance gets FF_FAIL from its frames with its framebuffer untouched, and once the driver
// compiles again the next instance renders.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

#include "host/Framebuffer.h"
#include "host/GlErrors.h"
#include "host/GlObject.h"
#include "host/GlStateSnapshot.h"
#include "host/MixedValue.h"
#include "host/PluginInstance.h"
#include "host/TestCard.h"
#include "host/TextureTransfer.h"
#include "tests/plugin/profiles/DistinctiveState.h"
#include "tests/plugin/profiles/ProfileRig.h"
#include "tests/support/LiveGlObjects.h"
#include "tests/support/ScopedEnvironment.h"

namespace fractalume::profile_test {
namespace {

// Each case pairs a profile with one refusal and runs on a shared fixture. The plugin first builds
// its shaders untouched, so that Mesa's dump shows which file name belongs to the shader in
// question; a broken text under that name in the replacement folder then makes the next build
// fail. The tests call makeDriverRefuse before anything else and judge the following instantiation
// by its answer, the GL state, the object counts and logLines, which the log callback fills. The
// replacement file must go after each case, because the folders serve the whole process.
constexpr int kSize = 32;
constexpr size_t kLongestLogLine = 500;
// The clears divide each channel by 255 and use alpha 1.0, so untouched pixels read back as
// exactly this value, alpha 255 included.
const host::Rgba8 kHostColour{10, 200, 30, 255};

// At namespace scope because the callback receives only the line and has no argument through which
// to reach a fixture. SetUp empties it for each case.
std::vector<std::string> logLines;
void recordLogLine(const char* line) {
    // A null line is still recorded, so it counts as a line; building a std::string from a null
    // pointer would be undefined.
    logLines.emplace_back(line != nullptr ? line : "(null)");
}

// ManyErrors: a shader whose info log runs to many lines, longer than a log line may be.
enum class Refusal { Compile, Link, ManyErrors };

struct RefusalCase {
    ShaderKind kind;
    Refusal refusal;
    // What the log line names; for a specialisation the name of the specialisation follows.
    const char* reported;
};

// A function-local static is built on the first call, so the list is complete whenever the
// parameter generator asks for it. The two entries ending in "for " keep the trailing space
// because the specialisation's name follows directly.
const std::vector<RefusalCase>& refusalCases() {
    static const std::vector<RefusalCase> cases{
        {ShaderKind::QuadVertex, Refusal::Compile, "the quad vertex shader"},
        {ShaderKind::SpecialisedVertex, Refusal::Compile, "the vertex shader of the specialised effect programs"},
        {ShaderKind::EffectFragment, Refusal::Compile, "the effect fragment shader"},
        {ShaderKind::EffectFragment, Refusal::Link, "the effect program"},
        {ShaderKind::EffectFragment, Refusal::ManyErrors, "the effect fragment shader"},
        {ShaderKind::SpecialisedEffectFragment, Refusal::Compile, "the effect fragment shader for "},
        {ShaderKind::SpecialisedEffectFragment, Refusal::Link, "the effect program for "},
        {ShaderKind::CopyFragment, Refusal::Compile, "the copy fragment shader"},
        {ShaderKind::CopyFragment, Refusal::Link, "the copy program"},
    };
    return cases;
}

// A text that does not compile, or one that compiles but has no main, so that linking fails.
std::string replacementText(const std::string& versionLine, Refusal refusal) {
    switch (refusal) {
    case Refusal::Compile:
        return "\n" + versionLine + "\nthis is not a shader;\n";
    case Refusal::Link:
        return "\n" + versionLine + "\nvoid helper() {}\n";
    case Refusal::ManyErrors:
        break;
    }
    // Forty undeclared names, missing0 to missing39, give one error per line. The numbers let the
    // test check that an early error survives the shortening of the log.
    std::string text = "\n" + versionLine + "\nvoid main()\n{\n";
    for (int i = 0; i < 40; ++i)
        text += "    float v" + std::to_string(i) + " = missing" + std::to_string(i) + ";\n";
    return text + "}\n";
}

std::string dialectOf(GlProfile profile) {
    return profile == GlProfile::Core ? "GLSL 1.50" : "GLSL 1.20";
}

// Compares exactly, alpha included, and stops at the first difference. An image without pixels
// counts as matching.
bool everyPixelIs(const host::Image& image, host::Rgba8 colour) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != colour)
                return false;
    return true;
}

class ShaderRefusalTest : public testing::TestWithParam<std::tuple<GlProfile, RefusalCase>> {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_NE(contextFor(profile(), &error), nullptr) << error;
        library_ = plugin(&error);
        ASSERT_NE(library_, nullptr) << error;
        logLines.clear();
        library_->setLogCallback(recordLogLine);
        clearDumpedShaders();
        // Held in an optional so that the path setting outlasts SetUp and covers each instance the
        // test body creates; TearDown ends it.
        programPath_.emplace("specialised");
    }
    void TearDown() override {
        programPath_.reset();
        std::error_code ignored;
        // A file left behind would break the untouched build with which the next case starts. The
        // path is empty when nothing was written or the test already removed the file, and the
        // error code keeps a failed removal from throwing.
        if (!replacement_.empty())
            std::filesystem::remove(replacement_, ignored);
        // GoogleTest runs TearDown even after a fatal failure in SetUp, when there may be no
        // library.
        if (library_ != nullptr)
            library_->setLogCallback(nullptr);
    }

    GlProfile profile() const { return std::get<0>(GetParam()); }
    const RefusalCase& refusalCase() const { return std::get<1>(GetParam()); }

    // Compiles the sources once as they are, then puts a broken one in place of the case's shader.
    void makeDriverRefuse() {
        {
            // The inner scope destroys this instance before the test takes its object counts. Its
            // only purpose is to get the shaders dumped and to prove that they build without a
            // replacement.
            auto instance = host::PluginInstance::create(*library_, host::PixelRect{0, 0, kSize, kSize});
            ASSERT_TRUE(instance) << instance.error();
        }
        ASSERT_TRUE(logLines.empty()) << "logged while the shaders built: " << logLines.front();
        const std::string versionLine = expectedVersionLine(profile());
        for (const DumpedShader& shader : dumpedShaders(versionLine)) {
            // Several specialisations can share one kind; the first one dumped is replaced, and a
            // single refused shader is enough to fail the instantiation.
            if (shader.kind != refusalCase().kind)
                continue;
            // Mesa looks for a replacement under the same file name it gave the dump, so the name
            // must be kept.
            replacement_ = shaderFolders().replacement / shader.fileName;
            // The temporary stream closes at the end of the statement, so the whole text is on
            // disk before the next shader is compiled.
            std::ofstream(replacement_, std::ios::binary) << replacementText(versionLine, refusalCase().refusal);
            return;
        }
        FAIL() << "the driver never received the " << shaderKindName(refusalCase().kind);
    }

    void letDriverCompileAgain() {
        std::filesystem::remove(replacement_);
        // Emptying the path tells TearDown that there is nothing left to remove.
        replacement_.clear();
    }

    const host::PluginLibrary* library_ = nullptr;
    std::filesystem::path replacement_;
    std::optional<test_support::ScopedProgramPath> programPath_;
};

TEST_P(ShaderRefusalTest, InstantiationFailsWithOneLogLineAndLeavesTheHostAsItWas) {
    ASSERT_NO_FATAL_FAILURE(makeDriverRefuse());

    auto input = host::uploadImage(host::makeTestCard(kSize, kSize));
    auto output = host::Framebuffer::create(kSize, kSize);
    ASSERT_TRUE(input && output);
    const host::VertexArrayName hostVertexArray = host::genVertexArray();
    const host::BufferName hostBuffer = host::genBuffer();
    glBindFramebuffer(GL_FRAMEBUFFER, output->name());
    glClearColor(kHostColour.r / 255.0f, kHostColour.g / 255.0f, kHostColour.b / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // Values unlike the GL defaults matter here: a plugin that merely reset the state, rather than
    // leaving it as found, would show up in the comparison.
    setDistinctiveState(output->name(), 0, hostVertexArray.get(), hostBuffer.get(), input->name(), 0);
    host::clearGlErrors();
    const host::GlStateSnapshot stateBefore = host::GlStateSnapshot::now();
    // Counted after the host's own texture, framebuffer, vertex array and buffer exist, so any
    // difference later comes from the failed attempt.
    const test_support::LiveGlObjects objectsBefore = test_support::countLiveGlObjects();

    const FFGLViewportStruct viewport{0, 0, kSize, kSize};
    // Calls the entry point directly because the raw answer is needed, both for the checks below
    // and as the handle for the later calls.
    const FFMixed answer = library_->callWithPointer(FF_INSTANTIATEGL, &viewport);

    EXPECT_EQ(answer.UIntValue, FF_FAIL);
    // Checks the full width of the pointer: with 64-bit pointers the upper half must be zero, not
    // left over from something else.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(answer.PointerValue), std::uintptr_t{0xFFFFFFFFu});
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    const host::GlStateSnapshot stateAfter = host::GlStateSnapshot::now();
    EXPECT_TRUE(stateAfter == stateBefore)
        << "before: " << stateBefore.describe() << "\nafter:  " << stateAfter.describe();
    const test_support::LiveGlObjects objectsAfter = test_support::countLiveGlObjects();
    EXPECT_TRUE(objectsAfter == objectsBefore) << "GL objects of the failed attempt are still alive: before "
                                               << objectsBefore.describe() << ", after " << objectsAfter.describe();

    ASSERT_EQ(logLines.size(), 1u);
    const std::string& line = logLines.front();
    // For a core profile compile refusal this is " (GLSL 1.50) does not compile: ", with the
    // driver's own text expected after it.
    const std::string outcome = std::string(" (") + dialectOf(profile()) + ") " +
                                (refusalCase().refusal == Refusal::Link ? "does not link: " : "does not compile: ");
    std::string named = refusalCase().reported + outcome;
    if (refusalCase().kind == ShaderKind::SpecialisedEffectFragment) {
        // The specialisation's name, then the outcome.
        const std::string prefix = "QIRV Fractalume: " + std::string(refusalCase().reported);
        ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
        // The specialisation's name is whatever stands between the prefix and the outcome. It is
        // cut out, checked to be lower-case words with spaces or commas, and put back into the
        // expected beginning.
        const size_t end = line.find(outcome, prefix.size());
        ASSERT_NE(end, std::string::npos) << line;
        const std::string specialisation = line.substr(prefix.size(), end - prefix.size());
        EXPECT_TRUE(std::regex_match(specialisation, std::regex("[a-z][a-z ,]*"))) << line;
        named = refusalCase().reported + specialisation + outcome;
    }
    EXPECT_EQ(line.rfind("QIRV Fractalume: " + named, 0), 0u) << line;
    // More than eight characters must follow the fixed part, so a line that ends without the
    // driver's reason fails.
    EXPECT_GT(line.size(), ("QIRV Fractalume: " + named).size() + 8) << "no driver log in: " << line;
    // Driver logs span several lines; the host must get them flattened into one.
    EXPECT_EQ(line.find_first_of("\n\r\t"), std::string::npos) << line;
    EXPECT_LE(line.size(), kLongestLogLine) << line;
    if (refusalCase().refusal == Refusal::ManyErrors) {
        // With a limit of 500 the line must have 480 to 500 characters, so a shortened log still
        // uses nearly all the room, ends in "..." and reaches at least the error for missing3.
        EXPECT_GE(line.size(), kLongestLogLine - 20) << "a long log was cut short: " << line;
        EXPECT_EQ(line.substr(line.size() - 3), "...") << line;
        EXPECT_NE(line.find("missing3"), std::string::npos) << line;
    }

    // A host that keeps the failed answer as its instance handle.
    FFGLTextureStruct texture{kSize, kSize, kSize, kSize, input->name()};
    FFGLTextureStruct* textures[] = {&texture};
    ProcessOpenGLStruct frame{1, textures, output->name()};
    // The failure value is not an instance, so both this call and the deinstantiation below must
    // recognise it and refuse without touching GL state or logging again.
    EXPECT_EQ(library_->callWithPointer(FF_PROCESSOPENGL, &frame, answer.PointerValue).UIntValue, FF_FAIL);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    const host::GlStateSnapshot stateAfterFrame = host::GlStateSnapshot::now();
    EXPECT_TRUE(stateAfterFrame == stateBefore) << "after the frame: " << stateAfterFrame.describe();
    EXPECT_EQ(library_->call(FF_DEINSTANTIATEGL, host::mixedFromUInt(0), answer.PointerValue).UIntValue, FF_FAIL);
    EXPECT_TRUE(everyPixelIs(host::readFramebuffer(*output), kHostColour)) << "the host's framebuffer was drawn into";
    EXPECT_EQ(logLines.size(), 1u);
}

TEST_P(ShaderRefusalTest, NextInstanceRendersOnceTheDriverCompilesAgain) {
    ASSERT_NO_FATAL_FAILURE(makeDriverRefuse());
    auto refused = host::PluginInstance::create(*library_, host::PixelRect{0, 0, kSize, kSize});
    ASSERT_FALSE(refused);
    ASSERT_EQ(logLines.size(), 1u);

    letDriverCompileAgain();
    auto input = host::uploadImage(host::makeTestCard(kSize, kSize));
    auto output = host::Framebuffer::create(kSize, kSize);
    ASSERT_TRUE(input && output);
    // Filling the target with the host's colour first makes a frame that draws nothing detectable,
    // even if it reports success.
    glBindFramebuffer(GL_FRAMEBUFFER, output->name());
    glClearColor(kHostColour.r / 255.0f, kHostColour.g / 255.0f, kHostColour.b / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);

    auto instance = host::PluginInstance::create(*library_, output->rect());
    ASSERT_TRUE(instance) << instance.error();
    EXPECT_EQ(instance->processFrame(*input, *output), FF_SUCCESS);
    const host::Image picture = host::readFramebuffer(*output);
    EXPECT_FALSE(everyPixelIs(picture, kHostColour)) << "the new instance drew nothing";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(logLines.size(), 1u) << "logged again: " << logLines.back();
}

TEST_P(ShaderRefusalTest, HostWithoutALogCallbackGetsTheSameRefusal) {
    ASSERT_NO_FATAL_FAILURE(makeDriverRefuse());
    // Switched off only now, so that makeDriverRefuse could still catch anything logged during the
    // untouched build. The empty log at the end shows that the earlier callback is no longer
    // called.
    library_->setLogCallback(nullptr);
    host::clearGlErrors();
    const test_support::LiveGlObjects objectsBefore = test_support::countLiveGlObjects();
    EXPECT_FALSE(host::PluginInstance::create(*library_, host::PixelRect{0, 0, kSize, kSize}));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_TRUE(test_support::countLiveGlObjects() == objectsBefore);
    EXPECT_TRUE(logLines.empty());
}

// GoogleTest needs unique names of letters and digits, so profile, shader and refusal are joined
// without separators, as in CoreEffectFragmentLink.
std::string refusalTestName(const testing::TestParamInfo<std::tuple<GlProfile, RefusalCase>>& info) {
    const RefusalCase& refusalCase = std::get<1>(info.param);
    std::string name = std::get<0>(info.param) == GlProfile::Core ? "Core" : "Compat";
    switch (refusalCase.kind) {
    case ShaderKind::QuadVertex:
        name += "QuadVertex";
        break;
    case ShaderKind::SpecialisedVertex:
        name += "SpecialisedVertex";
        break;
    case ShaderKind::EffectFragment:
        name += "EffectFragment";
        break;
    case ShaderKind::SpecialisedEffectFragment:
        name += "SpecialisedEffectFragment";
        break;
    case ShaderKind::CopyFragment:
        name += "CopyFragment";
        break;
    }
    switch (refusalCase.refusal) {
    case Refusal::Compile:
        return name + "Compile";
    case Refusal::Link:
        return name + "Link";
    case Refusal::ManyErrors:
        return name + "ManyErrors";
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Profiles, ShaderRefusalTest,
                         testing::Combine(testing::ValuesIn(bothProfiles()), testing::ValuesIn(refusalCases())),
                         refusalTestName);

}  // namespace
}  // namespace fractalume::profile_test
