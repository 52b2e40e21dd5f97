// A software renderer compiles a program's machine code at its first draw, on the calling
// thread, which can take a good part of a second. Drawing one pixel with every program at InitGL
// moves that wait out of the show: a stage switched on later finds its program ready.
//
// The draw happens in the state a frame draws in (an RGBA8 target, textures of the kinds a
// frame samples, depth test, culling and blending off), since the renderer compiles anew for a
// different state. Everything touched is put back; the stand-in target and textures are deleted
// before InitGL returns. llvmpipe also compiles anew when a sampled texture's width or height
// changes between a power of two and not, so a frame whose input or targets differ in that from
// what the programs were last drawn with draws every program once more first (the first frame
// of a 64 x 64 input, say); a frame like the last one checks four sizes and draws nothing.
#include "source/render/QuadDraw.h"
#include "source/render/SpecialisedPrograms.h"

namespace fractalume {

namespace {

// Not a power of two in either direction, like most video frames.
constexpr GLsizei kStandInSize = 3;

GLuint makeStandInTexture() {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kStandInSize, kStandInSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
}

bool isPowerOfTwo(FFUInt32 size) {
    return size != 0 && (size & (size - 1)) == 0;
}

unsigned textureShape(FFUInt32 inputWidth, FFUInt32 inputHeight, FFUInt32 targetWidth, FFUInt32 targetHeight) {
    return 1u | (isPowerOfTwo(inputWidth) ? 2u : 0u) | (isPowerOfTwo(inputHeight) ? 4u : 0u) |
           (isPowerOfTwo(targetWidth) ? 8u : 0u) | (isPowerOfTwo(targetHeight) ? 16u : 0u);
}

void restoreCapability(GLenum capability, GLboolean enabled) {
    if (enabled)
        glEnable(capability);
}

}  // namespace

void SpecialisedPrograms::warmUp(const InstanceObjects& objects) {
    GLint savedDrawFramebuffer = 0, savedReadFramebuffer = 0, savedProgram = 0, savedActiveTexture = 0,
          savedTexture0 = 0, savedTexture1 = 0;
    GLint savedViewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &savedDrawFramebuffer);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &savedReadFramebuffer);
    glGetIntegerv(GL_VIEWPORT, savedViewport);
    glGetIntegerv(GL_CURRENT_PROGRAM, &savedProgram);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &savedActiveTexture);
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &savedTexture0);
    glActiveTexture(GL_TEXTURE1);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &savedTexture1);
    const GLboolean depthTest = glIsEnabled(GL_DEPTH_TEST);
    const GLboolean cullFace = glIsEnabled(GL_CULL_FACE);
    const GLboolean blend = glIsEnabled(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);

    const GLuint target = makeStandInTexture();
    const GLuint feedback = makeStandInTexture();
    glActiveTexture(GL_TEXTURE0);
    const GLuint input = makeStandInTexture();
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
    glViewport(0, 0, 1, 1);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, feedback);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, input);

    drawEachEffectPassProgramOnce(objects);
    warmedTextureShape = textureShape(kStandInSize, kStandInSize, kStandInSize, kStandInSize);
    // The compiled code is what is wanted; waiting here keeps the work out of the first frame.
    glFinish();

    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(savedDrawFramebuffer));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(savedReadFramebuffer));
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &input);
    glDeleteTextures(1, &feedback);
    glDeleteTextures(1, &target);
    glViewport(savedViewport[0], savedViewport[1], savedViewport[2], savedViewport[3]);
    glUseProgram(static_cast<GLuint>(savedProgram));
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(savedTexture1));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(savedTexture0));
    glActiveTexture(static_cast<GLenum>(savedActiveTexture));
    restoreCapability(GL_DEPTH_TEST, depthTest);
    restoreCapability(GL_CULL_FACE, cullFace);
    restoreCapability(GL_BLEND, blend);
}

void SpecialisedPrograms::drawEachEffectPassProgramOnce(const InstanceObjects& objects) const {
    const auto draw = [&objects](GLuint program) {
        glUseProgram(program);
        glUniform1i(glGetUniformLocation(program, "uInput"), 0);
        glUniform1i(glGetUniformLocation(program, "uFeedback"), 1);
        DrawQuadWith(objects.quadVertexArray);
    };
    draw(objects.effectProgram);
    for (GLuint program : programs)
        draw(program);
    // As a frame at rest with unturned colours draws it: the input on unit 0, into an effect target.
    glUseProgram(objects.copyProgram);
    glUniform1i(glGetUniformLocation(objects.copyProgram, "uTex"), 0);
    DrawQuadWith(objects.quadVertexArray);
}

void SpecialisedPrograms::warmUpForFrame(const InstanceObjects& objects, const FFGLTextureStruct& input,
                                         GLuint drawFramebuffer, GLuint feedbackTexture, GLint targetWidth,
                                         GLint targetHeight) {
    const unsigned shape = textureShape(input.HardwareWidth, input.HardwareHeight, static_cast<FFUInt32>(targetWidth),
                                        static_cast<FFUInt32>(targetHeight));
    if (shape == warmedTextureShape)
        return;
    glBindFramebuffer(GL_FRAMEBUFFER, drawFramebuffer);
    glViewport(0, 0, 1, 1);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, input.Handle);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, feedbackTexture);
    drawEachEffectPassProgramOnce(objects);
    warmedTextureShape = shape;
}

}  // namespace fractalume
