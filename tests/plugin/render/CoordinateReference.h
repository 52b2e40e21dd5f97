// A CPU model of where the effect fetches its input: beat zoom, bars, the fly-eye lens and
// tiling, rings, and the five blur sample positions, in 32-bit floats. Tile Shuffle and Cell
// Spin are not modelled (their values depend on the GPU's sin of large arguments).
#pragma once

#include <array>
#include <vector>

#include "tests/plugin/render/RenderHarness.h"

namespace fractalume::render_test {

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;
};

// The three running sums a frame uploads, advanced the way an instance advances them.
struct EffectClocks {
    float time = 0.0f;
    float hBarsPhase = 0.0f;
    float vBarsPhase = 0.0f;

    // One frame with these parameter values.
    void advance(const ParameterValues& values);
    static EffectClocks afterFrames(int frames, const ParameterValues& values);
};

struct FetchPlan {
    std::array<Vec2, 5> samples;  // input texture coordinates of the five fetches
    Vec2 blurOffset;              // the lens offset c that sets the blur direction
    // Every integer the chain floors on the way (bar ids, fly-eye tile cells, the texture repeat
    // of each sample). Where two nearby positions disagree the picture jumps.
    std::vector<int> cells;
};

// Tile Shuffle and Cell Spin must be 0.0.
FetchPlan planFetches(Vec2 vUV, const ParameterValues& values, const EffectClocks& clocks);

}  // namespace fractalume::render_test
