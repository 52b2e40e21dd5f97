// The GL state a frame leaves behind, whatever the host had set at entry, and which of the
// two feedback targets a frame writes and reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <ostream>
#include <vector>

#include "host/GlStateSnapshot.h"
#include "host/ShaderProgram.h"
#include "tests/plugin/render/CoordinateTextureCache.h"
#include "tests/plugin/render/InputTextures.h"
#include "tests/plugin/render/ReferencePicture.h"
#include "tests/plugin/render/RenderHarness.h"
#include "tests/support/PixelProbe.h"

namespace fractalume::render_test {
namespace {

using host::Rgba8;

constexpr int kWidth = 64;
constexpr int kHeight = 48;

// The host's own program, in the dialect of the session's context.
const char* const kHostVertexSource120 =
    "#version 120\nattribute vec2 aCorner;\nvoid main() { gl_Position = vec4(aCorner, 0.0, 1.0); }\n";
const char* const kHostFragmentSource120 = "#version 120\nvoid main() { gl_FragColor = vec4(1.0, 0.0, 1.0, 1.0); }\n";
const char* const kHostVertexSource150 =
    "#version 150\nin vec2 aCorner;\nvoid main() { gl_Position = vec4(aCorner, 0.0, 1.0); }\n";
const char* const kHostFragmentSource150 =
    "#version 150\nout vec4 colour;\nvoid main() { colour = vec4(1.0, 0.0, 1.0, 1.0); }\n";

struct EntryState {
    const char* name;
    GLenum activeUnit;
    bool capabilitiesOn;  // depth test, face culling and blending enabled at entry
    bool hostProgramAndVertexArray;
};

void PrintTo(const EntryState& state, std::ostream* out) {
    *out << state.name;
}

GLint integer(GLenum query) {
    GLint value = 0;
    glGetIntegerv(query, &value);
    return value;
}

GLuint textureOnUnit(GLenum unit) {
    glActiveTexture(unit);
    return static_cast<GLuint>(integer(GL_TEXTURE_BINDING_2D));
}

// Every texel of a kWidth x kHeight texture (bottom row first) against expectedAt.
::testing::AssertionResult texelsMatch(GLuint texture, const std::function<RgbaF(int, int)>& expectedAt) {
    return probeEach(Readback::readTexture(texture, kWidth, kHeight), PixelRect{0, 0, kWidth, kHeight},
                     [&](int x, int y) { return std::optional<RgbaF>(expectedAt(x, y)); });
}

RgbaF opaque(Rgba8 colour) {
    return RgbaF{colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f, 1.0f};
}

class FrameStateTest : public RenderTest, public ::testing::WithParamInterface<EntryState> {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(RenderTest::SetUp());
        const bool core = session_->context().profile() == host::GlProfile::Core;
        hostProgram_.emplace(valueOrFail(
            core ? host::ShaderProgram::build(kHostVertexSource150, kHostFragmentSource150, {{3, "aCorner"}})
                 : host::ShaderProgram::build(kHostVertexSource120, kHostFragmentSource120, {{3, "aCorner"}}),
            "host program"));
        hostVertexArray_ = host::genVertexArray();
        for (auto& texture : hostTextures_)
            texture.emplace(makeSolidTexture(4, 4, Rgba8{9, 9, 9, 9}));
    }

    // What a careless host might leave bound before asking for a frame.
    void setEntryState(const EntryState& state) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, hostTextures_[0]->name());
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, hostTextures_[1]->name());
        glActiveTexture(GL_TEXTURE3);
        glBindTexture(GL_TEXTURE_2D, hostTextures_[2]->name());
        glActiveTexture(state.activeUnit);
        if (state.capabilitiesOn) {
            glEnable(GL_DEPTH_TEST);
            glEnable(GL_CULL_FACE);
            glEnable(GL_BLEND);
        } else {
            glDisable(GL_DEPTH_TEST);
            glDisable(GL_CULL_FACE);
            glDisable(GL_BLEND);
        }
        if (state.hostProgramAndVertexArray) {
            glUseProgram(hostProgram_->name());
            glBindVertexArray(hostVertexArray_.get());
        } else {
            glUseProgram(0);
            glBindVertexArray(0);
        }
        glClearColor(0.3f, 0.5f, 0.7f, 0.9f);
    }

    void TearDown() override {
        glUseProgram(0);
        glBindVertexArray(0);
        glActiveTexture(GL_TEXTURE0);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
    }

    std::optional<host::ShaderProgram> hostProgram_;
    host::VertexArrayName hostVertexArray_;
    std::array<std::optional<Texture>, 3> hostTextures_;
};

// The host's contract after a frame, and the clear colour the effect's own clear leaves.
void expectExitState(GLuint hostFramebuffer) {
    const host::GlStateSnapshot state = host::GlStateSnapshot::now();
    for (const host::GlStateTerm& term : host::frameExitTerms(state, hostFramebuffer, PixelRect{0, 0, kWidth, kHeight}))
        EXPECT_TRUE(term.held) << term.name << ": " << term.seen;
    EXPECT_EQ(state.clearColour, (std::array<GLfloat, 4>{0, 0, 0, 0}));
}

// Units 0 and 1, the ones a frame binds on, go back to texture 0; every other unit keeps the
// host's texture, the unit active at entry included.
void expectBindingsAfterFrame(GLuint hostTextureOnUnit3) {
    EXPECT_EQ(textureOnUnit(GL_TEXTURE0), 0u) << "unit 0";
    EXPECT_EQ(textureOnUnit(GL_TEXTURE1), 0u) << "unit 1";
    EXPECT_EQ(textureOnUnit(GL_TEXTURE2), 0u) << "unit 2, where the host bound nothing";
    EXPECT_EQ(textureOnUnit(GL_TEXTURE3), hostTextureOnUnit3)
        << "unit 3 keeps the host's texture, active at entry or not";
    glActiveTexture(GL_TEXTURE0);
}

// The texture names that exist in the context and are not among `known`, in ascending order.
std::vector<GLuint> texturesNotAmong(const std::vector<GLuint>& known) {
    std::vector<GLuint> found;
    for (GLuint name = 1; name < 1024; ++name) {
        if (glIsTexture(name) && std::find(known.begin(), known.end(), name) == known.end())
            found.push_back(name);
    }
    return found;
}

TEST_P(FrameStateTest, LeavesTheSameStateWhateverWasSetAtEntry) {
    const EntryState entry = GetParam();
    const Texture firstInput = makePictureTexture(kWidth, kHeight, patternColour);
    const Rgba8 secondColour{30, 180, 90, 0};
    const Texture secondInput = makeSolidTexture(kWidth, kHeight, secondColour);
    PluginInstance instance = makeInstance();
    Framebuffer output = makeFramebuffer(kWidth, kHeight);
    std::vector<GLuint> hostNames;
    for (const auto& texture : hostTextures_)
        hostNames.push_back(texture->name());
    hostNames.push_back(firstInput.name());
    hostNames.push_back(secondInput.name());
    hostNames.push_back(output.colorTexture().name());

    // First frame: the targets are made, target 0 is written and target 1 read.
    setEntryState(entry);
    ASSERT_NO_FATAL_FAILURE(renderFrame(instance, firstInput, output));
    expectExitState(output.name());
    expectBindingsAfterFrame(hostTextures_[2]->name());
    const std::vector<GLuint> targets = texturesNotAmong(hostNames);
    ASSERT_EQ(targets.size(), 2u) << "the effect's two feedback targets";
    const Readback firstPicture = Readback::read(output.name(), output.rect());
    const auto isFirstOutput = [&](GLuint texture) {
        return texelsMatch(texture, [&](int x, int y) { return toFloat(firstPicture.at(x, y)); });
    };
    const bool firstWritten = isFirstOutput(targets[0]);
    const GLuint written = firstWritten ? targets[0] : targets[1];
    const GLuint read = firstWritten ? targets[1] : targets[0];
    EXPECT_TRUE(isFirstOutput(written)) << "one target holds this frame's output";
    EXPECT_TRUE(texelsMatch(read, [](int, int) {
        return RgbaF{0, 0, 0, 0};
    })) << "the target read in the first frame is cleared to transparent black";

    // Second frame at the same size: the roles swap and nothing new is made.
    setEntryState(entry);
    ASSERT_NO_FATAL_FAILURE(renderFrame(instance, secondInput, output));
    expectExitState(output.name());
    expectBindingsAfterFrame(hostTextures_[2]->name());
    EXPECT_EQ(texturesNotAmong(hostNames), targets) << "no target was made in this frame";
    EXPECT_TRUE(texelsMatch(read, [&](int, int) { return opaque(secondColour); }))
        << "the second frame writes the other target";
    EXPECT_TRUE(texelsMatch(written, [&](int x, int y) { return opaque(patternColour(x, y)); }))
        << "and reads the first frame's output";
}

INSTANTIATE_TEST_SUITE_P(Entry, FrameStateTest,
                         ::testing::Values(EntryState{"EverythingOnUnit3Active", GL_TEXTURE3, true, true},
                                           EntryState{"CleanUnit0Active", GL_TEXTURE0, false, false},
                                           EntryState{"CapabilitiesOnUnit1Active", GL_TEXTURE1, true, false},
                                           EntryState{"HostProgramUnit2Active", GL_TEXTURE2, false, true}),
                         [](const ::testing::TestParamInfo<EntryState>& info) { return info.param.name; });

class ZeroViewportTest : public RenderTest {
protected:
    void TearDown() override {
        glActiveTexture(GL_TEXTURE0);
        glDisable(GL_BLEND);
    }
};

TEST_F(ZeroViewportTest, FirstFrameOfNoSizeDrawsNothingButRunsTheClock) {
    const ParameterValues values = restingParametersWith({{kLucy, 4.0f}});
    const CoordinateSampler sampler{kCoordinateTextureSize, GL_REPEAT};
    const Texture& input = coordinateTexture(sampler);
    PluginInstance instance = makeInstance(values);
    Framebuffer hostTarget = makeFramebuffer(kWidth, kHeight);
    // The host's framebuffer holds a colour that no frame writes. (The default framebuffer is
    // left alone: on Xvfb, drawing into the context's pbuffer fails in the X server.)
    hostTarget.bind();
    glClearColor(0.2f, 0.4f, 0.6f, 0.8f);
    glClear(GL_COLOR_BUFFER_BIT);
    const RgbaF untouched{0.2f, 0.4f, 0.6f, 0.8f};
    glActiveTexture(GL_TEXTURE3);
    glEnable(GL_BLEND);

    ASSERT_NO_FATAL_FAILURE(renderFrame(instance, input, hostTarget.name(), PixelRect{0, 0, 0, 0}));
    EXPECT_EQ(integer(GL_DRAW_FRAMEBUFFER_BINDING), static_cast<GLint>(hostTarget.name()));
    EXPECT_EQ(integer(GL_CURRENT_PROGRAM), 0);
    EXPECT_EQ(integer(GL_VERTEX_ARRAY_BINDING), 0);
    EXPECT_EQ(integer(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(probeRect(Readback::read(hostTarget.name(), hostTarget.rect()), hostTarget.rect(), untouched))
        << "the host's framebuffer";

    // The clock moved on in that frame: the next one renders at the second step.
    Framebuffer output = makeFramebuffer(96, 64);
    ASSERT_NO_FATAL_FAILURE(renderFrame(instance, input, output));
    EXPECT_TRUE(probeEach(Readback::read(output.name(), output.rect()), output.rect(),
                          referencePicture(output.rect(), values, EffectClocks::afterFrames(2, values), sampler),
                          96 * 64 * 2 / 5));
}

}  // namespace
}  // namespace fractalume::render_test
