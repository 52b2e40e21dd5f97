#include "source/render/SpecialisedPrograms.h"

#include <cstdio>
#include <string>

#include "source/render/InputTexels.h"
#include "source/render/ShaderBuild.h"

namespace fractalume {

bool SpecialisedPrograms::build(ShaderDialect dialect) {
    // Every specialisation takes the Voronoi turn's sines from the vertex stage, where they are
    // computed four times a frame instead of at every pixel.
    static const char* const kCellTurnFromVertices = "#define FRACTALUME_CELL_TURN_FROM_VERTICES\n";
    std::string vertexText;
    std::string texts[kEffectVariantCount];
    try {
        vertexText = assembleShaderSource(dialect, ShaderStage::Vertex, kCellTurnFromVertices, quadVertexSource);
        for (int index = 0; index < kEffectVariantCount; ++index) {
            // Frames with a padded input take the full program, so these fetch the input plainly:
            // a software renderer runs the padded fetch under a mask even when it is never taken.
            texts[index] = assembleShaderSource(dialect, ShaderStage::Fragment,
                                                variantDefines(kEffectVariants[index].restingStages) +
                                                    "#define FRACTALUME_INPUT_UNPADDED\n" + kCellTurnFromVertices,
                                                effectFragmentSource);
        }
    } catch (...) {
        return false;
    }
    vertexShader = glCreateShader(GL_VERTEX_SHADER);
    giveSource(vertexShader, vertexText);
    glCompileShader(vertexShader);
    if (!compiled(vertexShader, "vertex shader of the specialised effect programs", dialect)) {
        return false;
    }
    for (int index = 0; index < kEffectVariantCount; ++index) {
        char what[96];
        std::snprintf(what, sizeof what, "effect fragment shader for %s", kEffectVariants[index].name);
        GLuint& shader = fragmentShaders[index];
        shader = glCreateShader(GL_FRAGMENT_SHADER);
        giveSource(shader, texts[index]);
        glCompileShader(shader);
        if (!compiled(shader, what, dialect)) {
            return false;
        }
        GLuint& program = programs[index];
        program = glCreateProgram();
        glAttachShader(program, vertexShader);
        glAttachShader(program, shader);
        bindLocations(program, dialect);
        glLinkProgram(program);
        std::snprintf(what, sizeof what, "effect program for %s", kEffectVariants[index].name);
        if (!linked(program, what, dialect)) {
            return false;
        }
    }
    return true;
}

GLuint SpecialisedPrograms::choose(const InstanceObjects& objects, const GLfloat values[kParameterCount],
                                   GLfloat hBarsPhase, GLfloat vBarsPhase, GLint width, GLint height) const {
    const unsigned resting = restingStages(values, hBarsPhase, vBarsPhase);
    if (coloursUnturnedIfInputPlain(resting, values) && inputHandsOverPlainTexels(width, height))
        return objects.copyProgram;
    const int variant = variantFor(resting);
    return variant < 0 ? objects.effectProgram : programs[variant];
}

void SpecialisedPrograms::release() {
    // Programs first, so the shaders are no longer attached when they are deleted.
    for (GLuint& program : programs) {
        glDeleteProgram(program);
        program = 0;
    }
    for (GLuint& shader : fragmentShaders) {
        glDeleteShader(shader);
        shader = 0;
    }
    glDeleteShader(vertexShader);
    vertexShader = 0;
    warmedTextureShape = 0;
}

}  // namespace fractalume
