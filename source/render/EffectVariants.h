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
    // Hue and Beat Pulse 0.0 with an input whose fetch hands over its 8-bit texels unchanged
    // (InputTexels.h): the colour round trip then gives back the bytes it was given.
    kColoursUnturned = 1u << 8,
};

struct EffectVariant {
    unsigned restingStages;
    const char* name;
};

// The specialisations built on a software renderer, in order of preference: a frame takes the
// first whose resting stages all rest, and the full program when none does.
constexpr int kEffectVariantCount = 13;
extern const EffectVariant kEffectVariants[kEffectVariantCount];

// The stages that these values leave off or at rest. Values outside 0..1 or a phase that is not
// finite rest nothing: the cheap forms are exact only while every intermediate value is finite.
// kColoursUnturned is never among them: it depends on the input as well.
unsigned restingStages(const GLfloat values[kParameterCount], GLfloat hBarsPhase, GLfloat vBarsPhase);

// Whether these resting stages and values leave only the input to decide kColoursUnturned, so
// that the input is looked at only then.
bool coloursUnturnedIfInputPlain(unsigned resting, const GLfloat values[kParameterCount]);

// Index into kEffectVariants, or -1 for the full program.
int variantFor(unsigned resting);

// The #define lines that make the shared body into the specialisation.
std::string variantDefines(unsigned restingStagesOfVariant);

}  // namespace fractalume
