/*
 * Follows one output position through the effect's stages in order: beat, bars, lens and tiles,
 * rings, then five blur samples. Each stage works on what the one before it left, so the order is
 * part of the result. EffectClocks supplies the phases that move bars, rings and vibration, and
 * planFetches also records the floored integers, by which positions on either side of a jump can
 * be told apart.
 */
#include "tests/plugin/render/CoordinateReference.h"

#include <cmath>

namespace fractalume::render_test {
namespace {

Vec2 operator+(Vec2 a, Vec2 b) {
    return {a.x + b.x, a.y + b.y};
}
Vec2 operator-(Vec2 a, float s) {
    return {a.x - s, a.y - s};
}
Vec2 operator+(Vec2 a, float s) {
    return {a.x + s, a.y + s};
}
Vec2 operator*(Vec2 a, float s) {
    return {a.x * s, a.y * s};
}
Vec2 operator/(Vec2 a, float s) {
    return {a.x / s, a.y / s};
}

float length(Vec2 v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}
float fract(float x) {
    return x - std::floor(x);
}
// Unlike std::fmod the result takes the sign of y: bar -1 gives 1, hence dir = 1, where fmod would
// give -1 and dir = -3.
float glslMod(float x, float y) {
    return x - y * std::floor(x / y);
}

// count = 2 + floor(barsCount * 8.9); neighbouring bars shift in opposite directions.
float barShift(float position, float barsCount, float level, float phase, std::vector<int>& cells) {
    // A barsCount of 0.05 gives 2 bars, 0.5 gives 2 + floor(4.45) = 6, and 1.0 gives 10.
    const float count = 2.0f + std::floor(barsCount * 8.9f);
    const float barId = std::floor(position * count);
    cells.push_back(static_cast<int>(barId));
    const float dir = glslMod(barId, 2.0f) * 2.0f - 1.0f;
    return std::sin(phase) * dir * level * 0.5f;
}

}  // namespace

void EffectClocks::advance(const ParameterValues& values) {
    // Added step by step, not multiplied by a frame count, so that float rounding builds up as it
    // does in an instance.
    time = time + 0.016f;
    hBarsPhase = values[kHBarsSpeed] * 0.1f + hBarsPhase;
    vBarsPhase = values[kVBarsSpeed] * 0.1f + vBarsPhase;
}

EffectClocks EffectClocks::afterFrames(int frames, const ParameterValues& values) {
    EffectClocks clocks;
    for (int frame = 0; frame < frames; ++frame)
        clocks.advance(values);
    return clocks;
}

FetchPlan planFetches(Vec2 vUV, const ParameterValues& p, const EffectClocks& clocks) {
    FetchPlan plan;

    // Beat.
    const float beatZoom = 1.0f + p[kBeatPulse] * 0.6f;
    Vec2 uv = (vUV - 0.5f) / beatZoom + 0.5f;

    // Bars: the vertical set sees uv.x as the horizontal set left it.
    if (p[kHBarsCount] > 0.0f)
        uv.x = uv.x + barShift(uv.y, p[kHBarsCount], p[kHBarsLevel], clocks.hBarsPhase, plan.cells);
    if (p[kVBarsCount] > 0.0f)
        uv.y = uv.y + barShift(uv.x, p[kVBarsCount], p[kVBarsLevel], clocks.vBarsPhase, plan.cells);

    // Fly Eye.
    Vec2 c = uv - 0.5f;
    float r = length(c);
    const float flyVal = (p[kFlyEye] - 0.5f) * 2.0f;
    if (std::fabs(flyVal) > 0.01f) {
        const float intensity = std::fabs(flyVal);
        // A Fly Eye of 0.2 gives flyVal = -0.6 and 1 + floor(5.94) = 6 tiles.
        const float tiles = 1.0f + std::floor(intensity * 9.9f);
        const float k = intensity * 3.0f;
        const float lens = 1.0f + k * r * r;
        c = flyVal < 0.0f ? c / lens : c * lens;
        const Vec2 tiled = (c + 0.5f) * tiles;
        plan.cells.push_back(static_cast<int>(std::floor(tiled.x)));
        plan.cells.push_back(static_cast<int>(std::floor(tiled.y)));
        uv = {fract(tiled.x), fract(tiled.y)};
        // From here c and r are measured from the tile's centre, so rings and blur direction
        // repeat in each tile.
        c = uv - 0.5f;
        r = length(c);
    }

    // Rings.
    const float wave = std::sin(r * 20.0f - clocks.time * 4.0f);
    const float ringIntensity = p[kLucy] * 0.2f;
    uv = (uv - 0.5f) * (1.0f + wave * ringIntensity) + 0.5f;

    // Blur sample positions.
    const Vec2 shifted = c + 0.0001f;
    const Vec2 dir = shifted / length(shifted);
    const float blurAmt = p[kDirBlur] * 0.1f;
    const float centreDistance = length(uv - 0.5f);
    for (int i = 0; i < 5; ++i) {
        // t runs through -0.5, -0.25, 0, 0.25 and 0.5, so full blur reaches 0.05 to either side.
        const float t = static_cast<float>(i) / 4.0f - 0.5f;
        const Vec2 vib =
            dir * std::sin(clocks.time * 50.0f + centreDistance * 20.0f + t * 10.0f) * p[kBlurVibe] * 0.02f;
        const Vec2 coords = uv + dir * t * blurAmt + vib;
        plan.samples[i] = coords;
        plan.cells.push_back(static_cast<int>(std::floor(coords.x)));
        plan.cells.push_back(static_cast<int>(std::floor(coords.y)));
    }
    plan.blurOffset = c;
    return plan;
}

}  // namespace fractalume::render_test
