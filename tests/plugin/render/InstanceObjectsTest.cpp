// The GL objects an instance owns: its shaders compile and its programs link in this context,
// and nothing it made outlives it. Two instances in one context share nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "tests/plugin/render/CoordinateTextureCache.h"
#include "tests/plugin/render/InputTextures.h"
#include "tests/plugin/render/ReferencePicture.h"
#include "tests/plugin/render/RenderHarness.h"
#include "tests/support/PixelProbe.h"

namespace fractalume::render_test {
namespace {

using host::Rgba8;

// Names far beyond what the test program makes are never handed out here.
constexpr GLuint kHighestName = 2048;

// A snapshot of which GL names are objects at one moment. Tests take one before and one after a
// step and compare them, so they need no access to the instance's own records.
struct LiveNames {
    std::set<GLuint> programs, shaders, textures, framebuffers, buffers, vertexArrays;

    // GL cannot list its objects, so every name up to the limit is asked about. A texture,
    // framebuffer, buffer or vertex array name that was generated but never bound does not count
    // as an object yet, and a shader deleted while still attached to a program still does.
    static LiveNames now() {
        LiveNames live;
        for (GLuint name = 1; name <= kHighestName; ++name) {
            if (glIsProgram(name))
                live.programs.insert(name);
            if (glIsShader(name))
                live.shaders.insert(name);
            if (glIsTexture(name))
                live.textures.insert(name);
            if (glIsFramebuffer(name))
                live.framebuffers.insert(name);
            if (glIsBuffer(name))
                live.buffers.insert(name);
            if (glIsVertexArray(name))
                live.vertexArrays.insert(name);
        }
        return live;
    }
};

// Names in after that are missing from before, ascending: {1, 2} and {1, 2, 5} give {5}.
// set_difference needs sorted ranges, which std::set provides. Names that vanished are not
// reported.
std::vector<GLuint> added(const std::set<GLuint>& before, const std::set<GLuint>& after) {
    std::vector<GLuint> names;
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(names));
    return names;
}

std::string listed(const std::vector<GLuint>& names) {
    std::string text;
    for (GLuint name : names)
        text += (text.empty() ? "" : ", ") + std::to_string(name);
    return "{" + text + "}";
}

// Compares whole sets, so an object deleted by mistake fails as well as one left behind. The
// message lists only the names left over; for a vanished name that list is empty and the printed
// sets show the difference.
void expectSameNames(const LiveNames& before, const LiveNames& after) {
    EXPECT_EQ(after.programs, before.programs) << "programs left: " << listed(added(before.programs, after.programs));
    EXPECT_EQ(after.shaders, before.shaders) << "shaders left: " << listed(added(before.shaders, after.shaders));
    EXPECT_EQ(after.textures, before.textures) << "textures left: " << listed(added(before.textures, after.textures));
    EXPECT_EQ(after.framebuffers, before.framebuffers)
        << "framebuffers left: " << listed(added(before.framebuffers, after.framebuffers));
    EXPECT_EQ(after.buffers, before.buffers) << "buffers left: " << listed(added(before.buffers, after.buffers));
    EXPECT_EQ(after.vertexArrays, before.vertexArrays)
        << "vertex arrays left: " << listed(added(before.vertexArrays, after.vertexArrays));
}

// Used in failure messages only: gtest evaluates what is streamed into an expectation just when it
// fails, so passing tests never ask for a log.
std::string infoLog(GLuint object, bool isProgram) {
    GLint length = 0;
    isProgram ? glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length)
              : glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // The reported length counts the terminating null and is 0 when there is no log, hence at
    // least one character of buffer. The terminator stays in the returned string.
    std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
    isProgram ? glGetProgramInfoLog(object, length, nullptr, log.data())
              : glGetShaderInfoLog(object, length, nullptr, log.data());
    return log;
}

class InstanceObjectsTest : public RenderTest {};

// Forces the single path, because the counts below hold for one effect program and one copy
// program; the specialised path makes more.
TEST_F(InstanceObjectsTest, ShadersCompileAndBothProgramsLink) {
    const LiveNames before = LiveNames::now();
    PluginInstance instance = makeInstanceOnPath("single");
    const LiveNames made = LiveNames::now();

    const std::vector<GLuint> shaders = added(before.shaders, made.shaders);
    ASSERT_EQ(shaders.size(), 3u) << "one vertex shader shared by two programs, two fragment shaders";
    int vertexShaders = 0;
    for (GLuint shader : shaders) {
        GLint compiled = GL_FALSE;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
        EXPECT_EQ(compiled, GL_TRUE) << "shader " << shader << ": " << infoLog(shader, false);
        GLint type = 0;
        glGetShaderiv(shader, GL_SHADER_TYPE, &type);
        if (type == GL_VERTEX_SHADER)
            ++vertexShaders;
    }
    EXPECT_EQ(vertexShaders, 1);

    const std::vector<GLuint> programs = added(before.programs, made.programs);
    ASSERT_EQ(programs.size(), 2u);
    std::vector<int> uniformCounts;
    std::set<GLuint> attached;
    for (GLuint program : programs) {
        GLint linked = GL_FALSE;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        EXPECT_EQ(linked, GL_TRUE) << "program " << program << ": " << infoLog(program, true);
        // The attribute must be active and sit at location 0 in both programs, so that one vertex
        // array can feed either. A missing attribute would give -1.
        EXPECT_EQ(glGetAttribLocation(program, "aPos"), 0) << "program " << program;
        GLint uniforms = 0;
        glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &uniforms);
        uniformCounts.push_back(uniforms);
        // Room for four names although two are expected: with room for just two, a surplus shader
        // would be cut off and the count would still look right.
        GLuint names[4] = {};
        GLsizei count = 0;
        glGetAttachedShaders(program, 4, &count, names);
        EXPECT_EQ(count, 2) << "program " << program;
        attached.insert(names, names + count);
    }
    // Two programs with two shaders each make four attachments; three distinct names mean that
    // exactly one shader is used twice.
    EXPECT_EQ(attached.size(), 3u) << "the two programs share their vertex shader";
    // Program names do not tell which program is which, so the counts are sorted to put the copy
    // program's first. Only active uniforms count: one that a shader stops using can drop out of
    // the total.
    std::sort(uniformCounts.begin(), uniformCounts.end());
    EXPECT_EQ(uniformCounts, (std::vector<int>{1, 20}))
        << "uTex in the copy program; in the effect's, eighteen and the input's rectangle (scale and limits)";
}

TEST_F(InstanceObjectsTest, EveryObjectGoesWithItsInstance) {
    const Texture input = makePictureTexture(64, 64, patternColour);
    Framebuffer output = makeFramebuffer(64, 64);
    // Taken after the input and output exist, so they appear in both snapshots and cancel out.
    const LiveNames before = LiveNames::now();
    {
        PluginInstance instance = makeInstanceOnPath("single", restingParametersWith({{kTrails, 0.5f}}));
        // renderFrame asserts inside a helper, where a fatal failure only leaves the helper; the
        // macro makes it end the test too.
        ASSERT_NO_FATAL_FAILURE(renderFrame(instance, input, output));
        ASSERT_NO_FATAL_FAILURE(renderFrame(instance, input, output.name(), PixelRect{0, 0, 32, 40}));
        // Same size as the frame before, at another origin: moving the viewport must not add
        // objects either.
        ASSERT_NO_FATAL_FAILURE(renderFrame(instance, input, output.name(), PixelRect{8, 8, 32, 40}));
        const LiveNames running = LiveNames::now();
        EXPECT_EQ(added(before.programs, running.programs).size(), 2u);
        EXPECT_EQ(added(before.shaders, running.shaders).size(), 3u);
        EXPECT_EQ(added(before.buffers, running.buffers).size(), 1u);
        EXPECT_EQ(added(before.vertexArrays, running.vertexArrays).size(), 1u);
        // A size change replaces the pair: the old one is gone, not kept beside the new one.
        EXPECT_EQ(added(before.textures, running.textures).size(), 2u);
        EXPECT_EQ(added(before.framebuffers, running.framebuffers).size(), 2u);
        EXPECT_EQ(instance.release(), FF_SUCCESS);
    }
    // Checked after the scope closes, when both the explicit release and the destructor have run.
    expectSameNames(before, LiveNames::now());
}

TEST_F(InstanceObjectsTest, SpecialisedProgramsAreMadeUpFrontAndGoWithTheInstance) {
    const Texture input = makePictureTexture(64, 64, patternColour);
    Framebuffer output = makeFramebuffer(64, 64);
    const LiveNames before = LiveNames::now();
    {
        PluginInstance instance = makeInstanceOnPath("specialised");
        const LiveNames made = LiveNames::now();
        const std::vector<GLuint> programs = added(before.programs, made.programs);
        ASSERT_GT(programs.size(), 2u) << "specialisations beside the effect and copy programs";
        // With six programs, for example, eight shaders are expected: six fragment shaders and two
        // vertex shaders. A specialisation that compiled its own vertex shader would break the
        // sum.
        EXPECT_EQ(added(before.shaders, made.shaders).size(), programs.size() + 2)
            << "one fragment shader per program, the quad's vertex shader and the specialisations' one";
        EXPECT_EQ(made.textures, before.textures) << "the warm-up's stand-ins are gone again";
        EXPECT_EQ(made.framebuffers, before.framebuffers);
        for (GLuint program : programs) {
            GLint linked = GL_FALSE;
            glGetProgramiv(program, GL_LINK_STATUS, &linked);
            EXPECT_EQ(linked, GL_TRUE) << "program " << program << ": " << infoLog(program, true);
            EXPECT_EQ(glGetAttribLocation(program, "aPos"), 0) << "program " << program;
        }
        // Frames that switch stages on and off pick other programs, but make none.
        const std::vector<ParameterValues> switches = {restingParameters(), restingParametersWith({{kCellSpin, 0.5f}}),
                                                       restingParametersWith({{kDirBlur, 0.5f}, {kTrails, 0.5f}}),
                                                       restingParametersWith({{kHBarsCount, 0.5f}})};
        for (const ParameterValues& values : switches) {
            applyParameters(instance, values);
            ASSERT_NO_FATAL_FAILURE(renderFrame(instance, input, output));
        }
        const LiveNames running = LiveNames::now();
        // Equality with the snapshot from before the first frame rules out programs added, dropped
        // or rebuilt under a new name while drawing.
        EXPECT_EQ(running.programs, made.programs);
        EXPECT_EQ(running.shaders, made.shaders);
        // None of these textures existed after creation, as checked above, so the pair came with
        // the frames; four frames of one size leave just one pair.
        EXPECT_EQ(added(before.textures, running.textures).size(), 2u);
        EXPECT_EQ(instance.release(), FF_SUCCESS);
    }
    expectSameNames(before, LiveNames::now());
}

TEST_F(InstanceObjectsTest, InstanceWithoutFramesDeletesOnlyWhatItMade) {
    // The host's own objects, some made before and some after the instance, must survive it.
    const Texture earlyTexture = makeSolidTexture(4, 4, Rgba8{1, 2, 3, 4});
    Framebuffer earlyFramebuffer = makeFramebuffer(8, 8);
    const LiveNames before = LiveNames::now();
    PluginInstance instance = makeInstance();
    const Texture lateTexture = makeSolidTexture(4, 4, Rgba8{5, 6, 7, 8});
    Framebuffer lateFramebuffer = makeFramebuffer(8, 8);
    // Has to be taken before the release, since the last check reads from it how many textures the
    // idle instance held.
    const LiveNames withLate = LiveNames::now();
    EXPECT_EQ(instance.release(), FF_SUCCESS);

    // What should remain is the early state plus the host's late objects. A framebuffer brings its
    // colour texture along, so the two late objects add two textures and one framebuffer.
    LiveNames expected = before;
    expected.textures.insert({lateTexture.name(), lateFramebuffer.colorTexture().name()});
    expected.framebuffers.insert(lateFramebuffer.name());
    expectSameNames(expected, LiveNames::now());
    EXPECT_TRUE(glIsTexture(earlyTexture.name()));
    EXPECT_TRUE(glIsFramebuffer(earlyFramebuffer.name()));
    // The two extra textures are the late ones listed above, which leaves none for the instance.
    EXPECT_EQ(withLate.textures.size(), before.textures.size() + 2)
        << "an instance makes no texture before its first frame";
}

TEST_F(InstanceObjectsTest, TwoInstancesKeepSeparateTrails) {
    const Texture white = makeSolidTexture(32, 32, Rgba8{255, 255, 255, 255});
    const Texture black = makeSolidTexture(32, 32, Rgba8{0, 0, 0, 255});
    PluginInstance fading = makeInstance(restingParametersWith({{kTrails, 1.0f}}));
    PluginInstance dark = makeInstance(restingParametersWith({{kTrails, 1.0f}}));
    Framebuffer fadingOutput = makeFramebuffer(32, 32);
    Framebuffer darkOutput = makeFramebuffer(32, 32);

    // Only this instance ever sees white, so any brightness in the other one's output must come
    // from a shared trail.
    ASSERT_NO_FATAL_FAILURE(renderFrame(fading, white, fadingOutput));
    // The dark instance draws directly after the bright one each time, which is when a shared
    // trail would show.
    for (int frame = 0; frame < 2; ++frame) {
        ASSERT_NO_FATAL_FAILURE(renderFrame(dark, black, darkOutput));
        ASSERT_NO_FATAL_FAILURE(renderFrame(fading, black, fadingOutput));
    }
    // Each black frame keeps 0.99 of the trail, rounded to 8 bits: 255 becomes 252, then 249, so
    // about 0.976 is expected. Rounding once at the end would give 250.
    const float faded = std::round(std::round(255.0f * 0.99f) * 0.99f) / 255.0f;
    EXPECT_TRUE(probeRect(Readback::read(fadingOutput.name(), fadingOutput.rect()), fadingOutput.rect(),
                          RgbaF{faded, faded, faded, 1.0f}));
    EXPECT_TRUE(probeRect(Readback::read(darkOutput.name(), darkOutput.rect()), darkOutput.rect(), RgbaF{0, 0, 0, 1}))
        << "the other instance's trail leaked in";
}

TEST_F(InstanceObjectsTest, TwoInstancesKeepSeparateClocks) {
    // Strong rings make the clock visible; one instance runs nine frames, the other one.
    const ParameterValues values = restingParametersWith({{kLucy, 4.0f}});
    const CoordinateSampler sampler{kCoordinateTextureSize, GL_REPEAT};
    const Texture& input = coordinateTexture(sampler);
    PluginInstance busy = makeInstance(values);
    PluginInstance idle = makeInstance(values);
    Framebuffer busyOutput = makeFramebuffer(96, 64);
    Framebuffer idleOutput = makeFramebuffer(96, 64);
    for (int frame = 0; frame < 9; ++frame) {
        ASSERT_NO_FATAL_FAILURE(renderFrame(busy, input, busyOutput));
        // The idle instance draws its single frame after the busy one's fifth. With a shared clock
        // it would show the sixth step instead of the first, and the busy one would end a step too
        // far.
        if (frame == 4) {
            ASSERT_NO_FATAL_FAILURE(renderFrame(idle, input, idleOutput));
        }
    }
    // Two fifths of the 6144 pixels, 2457 in whole numbers. The reference gives no colour where
    // the fetch position jumps, so not every pixel can be compared.
    const int enough = 96 * 64 * 2 / 5;
    EXPECT_TRUE(probeEach(Readback::read(busyOutput.name(), busyOutput.rect()), busyOutput.rect(),
                          referencePicture(busyOutput.rect(), values, EffectClocks::afterFrames(9, values), sampler),
                          enough));
    EXPECT_TRUE(probeEach(Readback::read(idleOutput.name(), idleOutput.rect()), idleOutput.rect(),
                          referencePicture(idleOutput.rect(), values, EffectClocks::afterFrames(1, values), sampler),
                          enough));
}

}  // namespace
}  // namespace fractalume::render_test
