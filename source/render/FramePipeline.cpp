// One frame: the effect pass into a feedback target, then a copy of that target into the
// host's framebuffer. The copy exists because each frame's output must survive as the next
// frame's feedback, and the host's framebuffer may not be read back.
//
// GL state touched, and what a frame leaves behind: the host's framebuffer binding and
// viewport are restored; depth test, face culling and blending are left disabled; program 0
// and vertex array 0 are bound; texture unit 0 is active, and units 0 and 1, the only ones a
// frame binds on, hold texture 0; the clear colour is (0, 0, 0, 0).
#include <limits>

#include "source/plugin/QIRVFractalume.h"
#include "source/render/HostGLErrors.h"
#include "source/render/SpecialisedPrograms.h"

using namespace fractalume;

namespace {
void setUniform1f(GLuint program, const char* name, GLfloat value) {
    // Looked up by name at every upload; -1 for an unknown name is ignored by GL.
    glUniform1f(glGetUniformLocation(program, name), value);
}

void setUniform1i(GLuint program, const char* name, GLint value) {
    glUniform1i(glGetUniformLocation(program, name), value);
}

// FFGL lets a host hand a picture of Width x Height in a larger texture of HardwareWidth x
// HardwareHeight, from texel (0, 0). For each axis where it does, the effect's coordinate in
// 0..1 is scaled onto the picture and kept within its outermost texel centres, as
// CLAMP_TO_EDGE would on a texture of the picture's own size. An axis where the sizes agree (or
// the host leaves them unset) keeps scale 1 and no limit, and the shader then fetches exactly
// as without padding.
struct InputRect {
    GLfloat scale[2] = {1.0f, 1.0f};
    GLfloat lower[2] = {-std::numeric_limits<GLfloat>::max(), -std::numeric_limits<GLfloat>::max()};
    GLfloat upper[2] = {std::numeric_limits<GLfloat>::max(), std::numeric_limits<GLfloat>::max()};
};

InputRect inputRectOf(const FFGLTextureStruct& input) {
    InputRect rect;
    const FFUInt32 sizes[2] = {input.Width, input.Height};
    const FFUInt32 hardware[2] = {input.HardwareWidth, input.HardwareHeight};
    for (int axis = 0; axis < 2; ++axis) {
        if (sizes[axis] > 0 && sizes[axis] < hardware[axis]) {
            const auto texels = static_cast<GLfloat>(hardware[axis]);
            rect.scale[axis] = static_cast<GLfloat>(sizes[axis]) / texels;
            rect.lower[axis] = 0.5f / texels;
            rect.upper[axis] = (static_cast<GLfloat>(sizes[axis]) - 0.5f) / texels;
        }
    }
    return rect;
}

const FFGLTextureStruct* firstInputTexture(const ProcessOpenGLStruct* frame) {
    if (frame->numInputTextures == 0 || frame->inputTextures == nullptr || frame->inputTextures[0] == nullptr) {
        return nullptr;
    }
    return frame->inputTextures[0];
}
}  // namespace

FFResult QIRVFractalume::ProcessOpenGL(ProcessOpenGLStruct* frame) {
    // Without an input, or without programs (InitGL failed or DeInitGL ran), there is nothing
    // to show: leave the host's state and picture alone.
    const FFGLTextureStruct* input = firstInputTexture(frame);
    if (input == nullptr || effectProgram == 0 || copyProgram == 0) {
        return FF_FAIL;
    }

    GLint savedFramebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &savedFramebuffer);
    GLint savedViewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, savedViewport);

    // A viewport with no area draws nothing; one of any other size needs a target pair of its
    // size and a host framebuffer that can be drawn into. Both are checked only when they change,
    // never on a steady frame. A frame that cannot draw answers FF_FAIL and leaves the host's
    // state, picture and GL error flags as it found them.
    const GLint width = savedViewport[2];
    const GLint height = savedViewport[3];
    const bool hasArea = width > 0 && height > 0;
    if (!hasArea) {
        DeleteFeedbackTargets();
    } else {
        if (targetWidth != width || targetHeight != height) {
            const bool made = CreateFeedbackTargets(width, height);
            glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(savedFramebuffer));
            if (!made) {
                return FF_FAIL;
            }
        }
        if (savedFramebuffer != checkedHostFramebuffer) {
            if (glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
                return FF_FAIL;
            }
            checkedHostFramebuffer = savedFramebuffer;
        }
    }

    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);

    // The clocks count frames, in 32-bit floats; each product is rounded before it is added.
    effectTime = effectTime + 0.016f;
    hBarsPhase = static_cast<GLfloat>(parameterValues[kHBarsSpeed] * 0.1f) + hBarsPhase;
    vBarsPhase = static_cast<GLfloat>(parameterValues[kVBarsSpeed] * 0.1f) + vBarsPhase;

    if (hasArea) {
        if (specialisedPrograms != nullptr) {
            // The other target, the previous output, is only read.
            specialisedPrograms->warmUpForFrame({effectProgram, copyProgram, quadVertexArray}, *input,
                                                feedbackFramebuffers[writeIndex], feedbackTextures[1 - writeIndex],
                                                targetWidth, targetHeight);
        }
        RenderEffectPass(*input, writeIndex);
        RenderCopyPass(savedFramebuffer, savedViewport, writeIndex);
        writeIndex = 1 - writeIndex;
    }
    // Hosts expect texture bindings at their defaults afterwards, as for the program and the
    // vertex array: a host texture meant for unit 0 is then never mistaken for one of ours.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);

    glUseProgram(0);
    glBindVertexArray(0);
    return FF_SUCCESS;
}

bool QIRVFractalume::CreateFeedbackTargets(GLint width, GLint height) {
    DeleteFeedbackTargets();
    // Out of memory, or a size beyond the driver's limits, shows only as a GL error or an
    // incomplete framebuffer. The host's own error flags are set aside meanwhile.
    const PendingGLErrors hostErrors = TakePendingGLErrors();
    // On unit 0, which the frame leaves at texture 0, not on whatever unit the host left active.
    // A frame that fails here draws nothing and puts both back.
    GLint hostActiveUnit = GL_TEXTURE0;
    GLint hostTextureOnUnit0 = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &hostActiveUnit);
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &hostTextureOnUnit0);
    glGenFramebuffers(2, feedbackFramebuffers);
    glGenTextures(2, feedbackTextures);
    bool complete = true;
    for (int i = 0; i < 2 && complete; ++i) {
        glBindFramebuffer(GL_FRAMEBUFFER, feedbackFramebuffers[i]);
        glBindTexture(GL_TEXTURE_2D, feedbackTextures[i]);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, feedbackTextures[i], 0);
        complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        if (complete) {
            glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
            glClear(GL_COLOR_BUFFER_BIT);
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    const bool made = TakeOwnGLErrors() == GL_NO_ERROR && complete;
    if (made) {
        targetWidth = width;
        targetHeight = height;
        checkedHostFramebuffer = -1;
    } else {
        DeleteFeedbackTargets();
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(hostTextureOnUnit0));
        glActiveTexture(static_cast<GLenum>(hostActiveUnit));
    }
    RaiseAgain(hostErrors);
    return made;
}

void QIRVFractalume::DeleteFeedbackTargets() {
    if (feedbackTextures[0] != 0) {
        glDeleteTextures(2, feedbackTextures);
    }
    if (feedbackFramebuffers[0] != 0) {
        glDeleteFramebuffers(2, feedbackFramebuffers);
    }
    feedbackTextures[0] = feedbackTextures[1] = 0;
    feedbackFramebuffers[0] = feedbackFramebuffers[1] = 0;
    targetWidth = 0;
    targetHeight = 0;
}

void QIRVFractalume::RenderEffectPass(const FFGLTextureStruct& input, int drawTarget) {
    glBindFramebuffer(GL_FRAMEBUFFER, feedbackFramebuffers[drawTarget]);
    glViewport(0, 0, targetWidth, targetHeight);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);

    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, input.Handle);
    const InputRect rect = inputRectOf(input);
    // The specialisations leave out the padded fetch and its uniforms; the test is the shader's
    // own, on the same values.
    const bool padded = rect.scale[0] < 1.0f || rect.scale[1] < 1.0f;
    const GLuint program =
        specialisedPrograms != nullptr && !padded
            ? specialisedPrograms->choose({effectProgram, copyProgram, quadVertexArray}, parameterValues, hBarsPhase,
                                          vBarsPhase, targetWidth, targetHeight)
            : effectProgram;
    glUseProgram(program);
    if (program == copyProgram) {
        // The frame is the input's own texels, alpha 1.0: no effect uniform applies.
        setUniform1i(program, "uTex", 0);
        DrawQuad();
        return;
    }
    setUniform1i(program, "uInput", 0);
    if (program == effectProgram) {
        glUniform2f(glGetUniformLocation(program, "uInputScale"), rect.scale[0], rect.scale[1]);
        glUniform4f(glGetUniformLocation(program, "uInputClamp"), rect.lower[0], rect.lower[1], rect.upper[0],
                    rect.upper[1]);
    }
    glActiveTexture(GL_TEXTURE1);
    // The other target holds the previous frame's output.
    glBindTexture(GL_TEXTURE_2D, feedbackTextures[1 - drawTarget]);
    setUniform1i(program, "uFeedback", 1);
    setUniform1f(program, "uTime", effectTime);

    for (FFUInt32 index = 0; index < kParameterCount; ++index) {
        GLfloat value = parameterValues[index];
        if (index == kHBarsSpeed) {
            value = hBarsPhase;
        } else if (index == kVBarsSpeed) {
            value = vBarsPhase;
        }
        setUniform1f(program, kParameterTable[index].uniformName, value);
    }
    DrawQuad();
}

void QIRVFractalume::RenderCopyPass(GLint savedFramebuffer, const GLint savedViewport[4], int drawTarget) {
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(savedFramebuffer));
    glViewport(savedViewport[0], savedViewport[1], savedViewport[2], savedViewport[3]);
    glUseProgram(copyProgram);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, feedbackTextures[drawTarget]);
    setUniform1i(copyProgram, "uTex", 0);
    // Blending is off and nothing is cleared: within the viewport the host's pixels are
    // replaced, alpha included.
    DrawQuad();
}
