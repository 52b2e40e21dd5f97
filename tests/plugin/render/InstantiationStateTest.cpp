// FF_INSTANTIATEGL puts back every binding it changes: a host with its own vertex array, array
// buffer, program, framebuffers and textures bound finds them as they were, on both program
// paths (the specialised one also draws at instantiation, to warm its programs). A compatibility
// host that then fills "its" bound array buffer must not write into the effect's quad.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "host/GlObject.h"
#include "host/ShaderProgram.h"
#include "host/TextureTransfer.h"
#include "tests/plugin/render/InputTextures.h"
#include "tests/plugin/render/RenderHarness.h"

namespace fractalume::render_test {
namespace {

using host::Rgba8;

constexpr int kSize = 32;

// For queries that return a single number; GL_VIEWPORT writes four and needs its own array. A
// query GL rejects leaves the value at 0.
GLint integer(GLenum query) {
    GLint value = 0;
    glGetIntegerv(query, &value);
    return value;
}

// The bindings the test compares around instantiation. Textures are covered on units 0 to 2 only,
// so a change on a higher unit goes unnoticed.
struct Bindings {
    GLint vertexArray, arrayBuffer, program, drawFramebuffer, readFramebuffer, activeUnit;
    std::array<GLint, 3> textures;
    std::array<GLint, 4> viewport;

    static Bindings read() {
        Bindings bindings{};
        bindings.vertexArray = integer(GL_VERTEX_ARRAY_BINDING);
        bindings.arrayBuffer = integer(GL_ARRAY_BUFFER_BINDING);
        bindings.program = integer(GL_CURRENT_PROGRAM);
        bindings.drawFramebuffer = integer(GL_DRAW_FRAMEBUFFER_BINDING);
        bindings.readFramebuffer = integer(GL_READ_FRAMEBUFFER_BINDING);
        // Saved before the loop, which has to switch units because GL reports the 2D texture of
        // the active unit only. Putting it back afterwards keeps the reading itself from changing
        // the state under test.
        bindings.activeUnit = integer(GL_ACTIVE_TEXTURE);
        for (int unit = 0; unit < 3; ++unit) {
            glActiveTexture(GL_TEXTURE0 + unit);
            bindings.textures[unit] = integer(GL_TEXTURE_BINDING_2D);
        }
        glActiveTexture(static_cast<GLenum>(bindings.activeUnit));
        glGetIntegerv(GL_VIEWPORT, bindings.viewport.data());
        return bindings;
    }
};

// One expectation for each binding, so a failure names the one that was not put back and the
// others are still checked.
void expectSame(const Bindings& before, const Bindings& after) {
    EXPECT_EQ(after.vertexArray, before.vertexArray) << "vertex array";
    EXPECT_EQ(after.arrayBuffer, before.arrayBuffer) << "array buffer";
    EXPECT_EQ(after.program, before.program) << "program";
    EXPECT_EQ(after.drawFramebuffer, before.drawFramebuffer) << "draw framebuffer";
    EXPECT_EQ(after.readFramebuffer, before.readFramebuffer) << "read framebuffer";
    EXPECT_EQ(after.activeUnit, before.activeUnit) << "active unit";
    EXPECT_EQ(after.textures, before.textures) << "textures on units 0 to 2";
    EXPECT_EQ(after.viewport, before.viewport) << "viewport";
}

// Two versions of the same small program: a core context does not accept version 120 with
// attribute and gl_FragColor, while version 150 needs a declared output. The test picks the pair
// by the profile of its context.
const char* const kVertex120 =
    "#version 120\nattribute vec2 aCorner;\nvoid main() { gl_Position = vec4(aCorner, 0.0, 1.0); }\n";
const char* const kFragment120 = "#version 120\nvoid main() { gl_FragColor = vec4(1.0); }\n";
const char* const kVertex150 =
    "#version 150\nin vec2 aCorner;\nvoid main() { gl_Position = vec4(aCorner, 0.0, 1.0); }\n";
const char* const kFragment150 = "#version 150\nout vec4 colour;\nvoid main() { colour = vec4(1.0); }\n";

class InstantiationStateTest : public RenderTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(InstantiationStateTest, PutsBackEveryBindingAndLeavesTheHostsBufferToTheHost) {
    const bool core = session_->context().profile() == host::GlProfile::Core;
    // GL makes only a successfully linked program current, so the host needs a real one for its
    // binding to be more than 0.
    const host::ShaderProgram hostProgram =
        valueOrFail(core ? host::ShaderProgram::build(kVertex150, kFragment150, {{0, "aCorner"}})
                         : host::ShaderProgram::build(kVertex120, kFragment120, {{0, "aCorner"}}),
                    "host program");
    const host::VertexArrayName hostVertexArray = host::genVertexArray();
    const host::BufferName hostBuffer = host::genBuffer();
    // Separate targets for drawing and reading: code that restores through GL_FRAMEBUFFER would
    // set both to one name and be caught.
    const Framebuffer drawTarget = makeFramebuffer(kSize, kSize);
    const Framebuffer readTarget = makeFramebuffer(kSize, kSize);
    std::vector<Texture> hostTextures;
    // Three textures with names of their own, so that one put back on the wrong unit is noticed
    // even though the pictures are alike.
    for (int unit = 0; unit < 3; ++unit)
        hostTextures.push_back(makeSolidTexture(4, 4, Rgba8{9, 9, 9, 9}));

    glUseProgram(hostProgram.name());
    glBindVertexArray(hostVertexArray.get());
    glBindBuffer(GL_ARRAY_BUFFER, hostBuffer.get());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, drawTarget.name());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, readTarget.name());
    for (int unit = 0; unit < 3; ++unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, hostTextures[unit].name());
    }
    // Neither the active unit nor the viewport is left at a usual value, so resetting to unit 0 or
    // to a full 32x32 viewport does not pass for a restore.
    glActiveTexture(GL_TEXTURE2);
    glViewport(3, 4, 20, 10);
    const Bindings before = Bindings::read();

    PluginInstance instance = makeInstanceOnPath(GetParam());
    expectSame(before, Bindings::read());

    // The host fills the buffer it has bound, as a compatibility host does for its own drawing.
    const std::vector<GLfloat> hostVertices(64, 0.0f);
    // Writes 256 bytes of zeros into whatever is bound as the array buffer. If that were the
    // effect's buffer, the corners of its quad would fall together and the first frame below would
    // cover nothing.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(hostVertices.size() * sizeof(GLfloat)), hostVertices.data(),
                 GL_STREAM_DRAW);
    // Clears the host's program, vertex array and active unit before the frames are drawn. The
    // host's array buffer stays bound.
    glUseProgram(0);
    glBindVertexArray(0);
    glActiveTexture(GL_TEXTURE0);

    const Texture input = makePictureTexture(kSize, kSize, patternColour);
    const Framebuffer output = makeFramebuffer(kSize, kSize);
    const Framebuffer reference = makeFramebuffer(kSize, kSize);
    // Made after the host's write, so its quad cannot have been overwritten by it. Both instances
    // take the same path and draw their first frame from the same input, which is why the bytes
    // can be compared exactly.
    PluginInstance untouched = makeInstanceOnPath(GetParam());
    renderFrame(instance, input, output);
    renderFrame(untouched, input, reference);
    EXPECT_EQ(host::readFramebuffer(output).bytes(), host::readFramebuffer(reference).bytes())
        << "the frame covers every pixel, as an instance whose host wrote no buffer does";
}

INSTANTIATE_TEST_SUITE_P(Paths, InstantiationStateTest, ::testing::Values("single", "specialised"));

}  // namespace
}  // namespace fractalume::render_test
