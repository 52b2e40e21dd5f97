/*
 * Draws a two-pass reference frame: the input goes into one of two offscreen targets, and that
 * target is then copied into whatever framebuffer the caller has bound. create compiles both
 * programs before the constructor runs, so a build error returns early and no half-made pipeline
 * exists. The constructor sets up the quad and clears both targets, and renderFrame swaps their
 * roles through writeIndex_ after each frame. Creation and rendering need the same GL context
 * current.
 */
#include "bench/FloorPipeline.h"

namespace fractalume::bench {
namespace {

const char* const kVertexSource = R"(
#version 120
attribute vec2 aPos;
varying vec2 vUV;
void main() {
    vUV = aPos * 0.5 + 0.5;
    gl_Position = vec4(aPos, 0.0, 1.0);
}
)";

const char* const kPassThroughSource = R"(
#version 120
uniform sampler2D uInput;
varying vec2 vUV;
void main() {
    gl_FragColor = vec4(texture2D(uInput, vUV).rgb, 1.0);
}
)";

const char* const kCopySource = R"(
#version 120
uniform sampler2D uTex;
varying vec2 vUV;
void main() {
    gl_FragColor = texture2D(uTex, vUV);
}
)";

// Two floats per corner in triangle-strip order: bottom left, bottom right, top left, top right.
// Swapping the last two would leave part of the viewport uncovered.
const float kQuadVertices[8] = {-1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};

}  // namespace

host::Expected<std::unique_ptr<FloorPipeline>> FloorPipeline::create(const FrameScene& scene) {
    // Location 0 is fixed here because the constructor sets up vertex attribute 0 once for both
    // programs.
    const std::vector<host::AttributeBinding> attributes = {{0, "aPos"}};
    host::Expected<host::ShaderProgram> passThrough =
        host::ShaderProgram::build(kVertexSource, kPassThroughSource, attributes);
    if (!passThrough)
        return host::Error{passThrough.error()};
    host::Expected<host::ShaderProgram> copy = host::ShaderProgram::build(kVertexSource, kCopySource, attributes);
    if (!copy)
        return host::Error{copy.error()};
    return std::unique_ptr<FloorPipeline>(new FloorPipeline(scene, std::move(*passThrough), std::move(*copy)));
}

// The input texture is kept as a bare name that this class does not own, so the scene must outlive
// the pipeline.
FloorPipeline::FloorPipeline(const FrameScene& scene, host::ShaderProgram passThrough, host::ShaderProgram copy)
    : inputTexture_(scene.inputTexture()),
      width_(scene.size().width),
      height_(scene.size().height),
      passThrough_(std::move(passThrough)),
      copy_(std::move(copy)),
      quadVertexArray_(host::genVertexArray()),
      quadVertexBuffer_(host::Buffer::create(GL_ARRAY_BUFFER, sizeof kQuadVertices, kQuadVertices)) {
    passThroughInput_ = passThrough_.uniformLocation("uInput");
    copyInput_ = copy_.uniformLocation("uTex");

    GLint previousFramebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFramebuffer);
    glBindVertexArray(quadVertexArray_.get());
    glBindBuffer(GL_ARRAY_BUFFER, quadVertexBuffer_.name());
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    for (int i = 0; i < 2; ++i) {
        targetFramebuffers_[i] = host::genFramebuffer();
        targetTextures_[i] = host::genTexture();
        glBindFramebuffer(GL_FRAMEBUFFER, targetFramebuffers_[i].get());
        glBindTexture(GL_TEXTURE_2D, targetTextures_[i].get());
        // A null pointer allocates storage with undefined contents, which is why each target is
        // cleared once it is attached below.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        // The default minifying filter expects mipmaps. With level 0 alone the texture would be
        // incomplete and could not be sampled.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, targetTextures_[i].get(), 0);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previousFramebuffer));
}

void FloorPipeline::drawQuad() const {
    glBindVertexArray(quadVertexArray_.get());
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindVertexArray(0);
}

void FloorPipeline::renderFrame() {
    // The host's framebuffer and viewport are read before the first pass replaces them, since the
    // second pass has to draw there.
    GLint hostFramebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &hostFramebuffer);
    GLint hostViewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, hostViewport);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);

    const int w = writeIndex_;
    glBindFramebuffer(GL_FRAMEBUFFER, targetFramebuffers_[w].get());
    glViewport(0, 0, width_, height_);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(passThrough_.name());
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, inputTexture_);
    glUniform1i(passThroughInput_, 0);
    // The pass-through shader does not sample unit 1; the binding stands for the feedback input.
    // Index 1 - w keeps the target being written from also being bound as a source.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, targetTextures_[1 - w].get());
    drawQuad();

    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(hostFramebuffer));
    glViewport(hostViewport[0], hostViewport[1], hostViewport[2], hostViewport[3]);
    glUseProgram(copy_.name());
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, targetTextures_[w].get());
    glUniform1i(copyInput_, 0);
    drawQuad();

    glUseProgram(0);
    glBindVertexArray(0);
    glActiveTexture(GL_TEXTURE0);
    // The index runs 0, 1, 0, 1, so the texture just written is bound as the previous frame next
    // time.
    writeIndex_ = 1 - writeIndex_;
}

}  // namespace fractalume::bench
