// The effect instance: its GL object names, feedback targets, clocks and parameter store.
// GL objects live from InitGL to DeInitGL; the destructor makes no GL call.
#pragma once

#include <glad/gl.h>

#include "sdk/ffgl/FFGLPlugin.h"
#include "source/plugin/ParameterTable.h"

namespace fractalume {
enum class ShaderDialect;    // source/shaders/Shaders.h
struct SpecialisedPrograms;  // source/render/SpecialisedPrograms.h
}  // namespace fractalume

class QIRVFractalume : public CFFGLPlugin {
public:
    QIRVFractalume();
    ~QIRVFractalume() override;

    FFResult InitGL(const FFGLViewportStruct* viewport) override;
    FFResult DeInitGL() override;
    FFResult SetFloatParameter(FFUInt32 index, float value) override;
    float GetFloatParameter(FFUInt32 index) override;
    FFResult ProcessOpenGL(ProcessOpenGLStruct* frame) override;

    // Only CreateInstance declares inputs and parameters.
    friend FFResult CreateInstance(CFFGLPlugin** instance);

private:
    // False, with the reason in the host's log, when a shader or program does not build.
    bool BuildPrograms(fractalume::ShaderDialect dialect);
    void ReleaseGLObjects();
    void DrawQuad();
    // False, with no targets left, when GL cannot make a complete pair at this size.
    bool CreateFeedbackTargets(GLint width, GLint height);
    void DeleteFeedbackTargets();
    // drawTarget: the index of the feedback target this frame draws into.
    void RenderEffectPass(const FFGLTextureStruct& input, int drawTarget);
    void RenderCopyPass(GLint savedFramebuffer, const GLint savedViewport[4], int drawTarget);

    GLuint effectProgram;
    GLuint quadVertexShader;
    GLuint effectFragmentShader;
    // On a software renderer, from InitGL to DeInitGL; null where the single program draws.
    fractalume::SpecialisedPrograms* specialisedPrograms;
    GLuint copyProgram;
    GLuint copyFragmentShader;
    GLuint quadVertexArray;
    GLuint quadVertexBuffer;
    GLuint feedbackFramebuffers[2];
    GLuint feedbackTextures[2];
    GLint targetWidth;
    GLint targetHeight;
    // The host framebuffer last found complete; -1 until one is, and again after new targets.
    GLint checkedHostFramebuffer;
    GLint writeIndex;
    GLfloat effectTime;
    GLfloat parameterValues[fractalume::kParameterCount];
    GLfloat hBarsPhase;
    GLfloat vBarsPhase;
};

FFResult CreateInstance(CFFGLPlugin** instance);
