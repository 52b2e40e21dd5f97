// The specialised effect programs: which stages each one leaves out, and which one a frame's
// values allow. Every specialisation gives the bytes of the full program whenever its stages are
// off or at rest, so a frame may use any program whose resting stages all rest.
#pragma once

#include <glad/gl.h>

#include <string>

#include "source/plugin/ParameterTable.h"

namespace fractalume {

// One bit per stage that can be off or at rest.
enum RestingStage : unsigned {
    kBarsOff = 1u << 0,       // both bar counts 0.0
    kFlyEyeAtRest = 1u << 1,  // Fly-Eye inside its dead zone around 0.5
    kRingsAtRest = 1u << 2,   // Lucy 0.0
    kShuffleOff = 1u << 3,    // Tile Shuffle 0.0
    kVoronoiOff = 1u << 4,    // Cell Spin 0.0
    kBlurSteady = 1u << 5,    // Blur Vibe 0.0
    kBlurAtRest = 1u << 6,    // Blur Vibe and Dir Blur 0.0
    kTrailsOff = 1u << 7,     // Trails 0.0
};

struct EffectVariant {
    unsigned restingStages;
    const char* name;
};

// The specialisations built on a software renderer, in order of preference: a frame takes the
// first whose resting stages all rest, and the full program when none does.
constexpr int kEffectVariantCount = 12;
extern const EffectVariant kEffectVariants[kEffectVariantCount];

// The stages that these values leave off or at rest. Values outside 0..1 or a phase that is not
// finite rest nothing: the cheap forms are exact only while every intermediate value is finite.
unsigned restingStages(const GLfloat values[kParameterCount], GLfloat hBarsPhase, GLfloat vBarsPhase);

// Whether, with these resting stages and values, the colour round trip is all that is left and
// Hue and Beat Pulse are 0.0. On an input whose fetch hands over its 8-bit texels unchanged
// (InputTexels.h) the round trip then gives back the bytes it was given, so the frame is the
// input's own texels; only then is the input looked at.
bool coloursUnturnedIfInputPlain(unsigned resting, const GLfloat values[kParameterCount]);

// Index into kEffectVariants, or -1 for the full program.
int variantFor(unsigned resting);

// The #define lines that make the shared body into the specialisation.
std::string variantDefines(unsigned restingStagesOfVariant);

}  // namespace fractalume
