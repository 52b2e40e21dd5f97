// The specialisations of the effect program that a software renderer draws with
// (ProgramPath.h): their programs and fragment shaders, and the kind of textures their machine
// code was last made for. An instance that uses them owns one of these from InitGL to DeInitGL.
#pragma once

#include <glad/gl.h>

#include "sdk/ffgl/FFGL.h"
#include "source/plugin/ParameterTable.h"
#include "source/render/EffectVariants.h"
#include "source/shaders/Shaders.h"

namespace fractalume {

// The instance's own objects that the specialisations stand beside: the full program, the copy
// program (which also draws a frame at rest with unturned colours) and the quad.
struct InstanceObjects {
    GLuint effectProgram;
    GLuint copyProgram;
    GLuint quadVertexArray;
};

struct SpecialisedPrograms {
    // One per row of kEffectVariants; 0 until built.
    GLuint programs[kEffectVariantCount] = {};
    GLuint fragmentShaders[kEffectVariantCount] = {};
    // The quad's vertex stage with the Voronoi turn's sines, shared by every specialisation.
    GLuint vertexShader = 0;
    // The sizes' kind (power of two or not) of the input and of the targets that the programs'
    // machine code was last made for; 0 before the first warm-up.
    unsigned warmedTextureShape = 0;

    // Compiles their vertex shader and every specialisation and links them. False, with the
    // reason in the host's log, when one does not build; what was made is left to release().
    bool build(ShaderDialect dialect);

    // A software renderer makes a program's machine code at its first draw, which can take a good
    // part of a second: one pixel drawn with every effect program and the copy program, in the
    // state a frame draws in, moves that wait out of the show. Puts back everything it touches.
    void warmUp(const InstanceObjects& objects);

    // llvmpipe also makes the code anew when a sampled texture's sizes change between a power of
    // two and not: a frame whose input or targets differ in that from the last warm-up draws
    // every program once more into the origin pixel of its draw target (which the effect pass
    // clears), with its own textures bound. A frame like the last one checks four sizes.
    void warmUpForFrame(const InstanceObjects& objects, const FFGLTextureStruct& input, GLuint drawFramebuffer,
                        GLuint feedbackTexture, GLint targetWidth, GLint targetHeight);

    // The program for a frame with these values and the input bound on texture unit 0 (the
    // active unit), drawn into a target of width x height: the copy program when the frame is the
    // input's own texels (coloursUnturnedIfInputPlain), else the first specialisation whose
    // left-out stages all rest, else the full program.
    GLuint choose(const InstanceObjects& objects, const GLfloat values[kParameterCount], GLfloat hBarsPhase,
                  GLfloat vBarsPhase, GLint width, GLint height) const;

    // Deletes every program and shader made; a second call deletes nothing.
    void release();

private:
    void drawEachEffectPassProgramOnce(const InstanceObjects& objects) const;
};

}  // namespace fractalume
