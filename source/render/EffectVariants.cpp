#include "source/render/EffectVariants.h"

#include <cmath>

namespace fractalume {
namespace {

constexpr unsigned kMinorStages = kBarsOff | kFlyEyeAtRest | kRingsAtRest | kShuffleOff | kTrailsOff;
constexpr unsigned kAllResting = kMinorStages | kVoronoiOff | kBlurSteady | kBlurAtRest;

struct StageSwitch {
    unsigned stage;
    const char* define;
};

const StageSwitch kSwitches[] = {
    {kBarsOff, "FRACTALUME_BARS_OFF"},          {kFlyEyeAtRest, "FRACTALUME_FLY_EYE_AT_REST"},
    {kRingsAtRest, "FRACTALUME_RINGS_AT_REST"}, {kShuffleOff, "FRACTALUME_SHUFFLE_OFF"},
    {kVoronoiOff, "FRACTALUME_VORONOI_OFF"},    {kBlurSteady, "FRACTALUME_BLUR_STEADY"},
    {kBlurAtRest, "FRACTALUME_BLUR_AT_REST"},   {kTrailsOff, "FRACTALUME_TRAILS_OFF"},
};

bool inNominalRange(GLfloat value) {
    return value >= 0.0f && value <= 1.0f;
}

}  // namespace

// Chosen by measurement (docs/benchmarks.md): one program for everything at rest, one for each
// stage alone, and for mixes the four of Voronoi on or off and the blur at rest or not, which
// carry most of the gain. Each costs a compile at InitGL, 35 to 100 ms on llvmpipe when Mesa's
// shader cache does not have it yet. Hue 0.0 alone has no entry: the colour round trip it would
// drop is not exact in float (1 in 255 on a few per cent of pixels of a float input). With every
// stage before it at rest, Beat Pulse 0.0 and 8-bit texels fetched one to one, only the 2^24
// 8-bit colours reach it, and for each of them dropping it gives the same bytes on this driver
// (tests/plugin/render/UnturnedColoursTest.cpp tries every one): such a frame is a copy of the
// input, which the copy program draws, so it needs no program of its own.
const EffectVariant kEffectVariants[kEffectVariantCount] = {
    {kAllResting, "at rest"},
    {kAllResting & ~kBarsOff, "bars alone"},
    {kAllResting & ~kFlyEyeAtRest, "fly eye alone"},
    {kAllResting & ~kRingsAtRest, "rings alone"},
    {kAllResting & ~kShuffleOff, "shuffle alone"},
    {kAllResting & ~kVoronoiOff, "voronoi alone"},
    {kAllResting & ~kBlurAtRest, "dir blur alone, no vibration"},
    {kAllResting & ~(kBlurSteady | kBlurAtRest), "blur alone"},
    {kAllResting & ~kTrailsOff, "trails alone"},
    {kVoronoiOff | kBlurSteady | kBlurAtRest, "no voronoi, blur at rest"},
    {kBlurSteady | kBlurAtRest, "blur at rest"},
    {kVoronoiOff, "no voronoi"},
};

bool coloursUnturnedIfInputPlain(unsigned resting, const GLfloat values[kParameterCount]) {
    return (resting & kAllResting) == kAllResting && values[kHue] == 0.0f && values[kBeatPulse] == 0.0f;
}

unsigned restingStages(const GLfloat values[kParameterCount], GLfloat hBarsPhase, GLfloat vBarsPhase) {
    for (unsigned index = 0; index < kParameterCount; ++index) {
        if (!inNominalRange(values[index]))
            return 0;
    }
    if (!std::isfinite(hBarsPhase) || !std::isfinite(vBarsPhase))
        return 0;
    unsigned resting = 0;
    // Each test is the shader's own, negated, so that NaN-free values agree with it exactly.
    if (!(values[kHBarsCount] > 0.0f) && !(values[kVBarsCount] > 0.0f))
        resting |= kBarsOff;
    // The shader's band is |(Fly-Eye - 0.5) * 2.0| <= 0.01; a narrower one here leaves the
    // rounding of that test no say.
    if (std::fabs(values[kFlyEye] - 0.5f) <= 0.004f)
        resting |= kFlyEyeAtRest;
    if (values[kLucy] == 0.0f)
        resting |= kRingsAtRest;
    if (!(values[kTileShuffle] > 0.0f))
        resting |= kShuffleOff;
    if (!(values[kCellSpin] > 0.0f))
        resting |= kVoronoiOff;
    if (values[kBlurVibe] == 0.0f) {
        resting |= kBlurSteady;
        if (values[kDirBlur] == 0.0f)
            resting |= kBlurAtRest;
    }
    if (!(values[kTrails] > 0.0f))
        resting |= kTrailsOff;
    return resting;
}

int variantFor(unsigned resting) {
    for (int index = 0; index < kEffectVariantCount; ++index) {
        if ((kEffectVariants[index].restingStages & ~resting) == 0)
            return index;
    }
    return -1;
}

std::string variantDefines(unsigned restingStagesOfVariant) {
    std::string defines;
    for (const StageSwitch& stageSwitch : kSwitches) {
        if (restingStagesOfVariant & stageSwitch.stage)
            defines += std::string("#define ") + stageSwitch.define + "\n";
    }
    return defines;
}

}  // namespace fractalume
