// Where an effect frame's time goes above the floor, stage by stage. On llvmpipe every stage
// runs on every frame whatever the parameters: a branch on a uniform is executed under an
// execution mask rather than jumped over, and the fixed loops (the 3 x 3 Voronoi scan, the five
// blur taps) are unrolled, so no loop exit saves work either. The presets therefore cost about
// the same, and the stages are priced instead from what each one executes per pixel, using the
// cost of one bilinear fetch and of one sine measured in the same run by the cost probes.
#pragma once

#include <string>
#include <vector>

namespace fractalume::bench {

struct StageWork {
    std::string stage;
    int extraFetches;  // texture fetches beyond the floor's one
    int sines;         // sin/cos evaluations, hashes included
    std::string rest;  // what else it executes, left to the unexplained remainder
};

const std::vector<StageWork>& stageWork();

struct StageEstimate {
    std::string stage;
    double ms;
};

// Prices every stage from the per-frame cost of one fetch and one sine at a size.
std::vector<StageEstimate> estimateStages(double fetchMs, double sineMs);

}  // namespace fractalume::bench
