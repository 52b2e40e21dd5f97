/*
 * Holds a fixed table of per-pixel work for the effect's stages and prices it by multiplying
 * counts with measured costs, keeping the table's order.
 */
#include "bench/StageCostModel.h"

namespace fractalume::bench {

const std::vector<StageWork>& stageWork() {
    static const std::vector<StageWork> work = {
        {"1 Beat", 0, 0, "one division"},
        {"2 Bars", 0, 2, "floor, mod (two sets)"},
        {"3 Fly Eye", 0, 0, "two lengths, a division, fract"},
        {"4 Rings", 0, 1, "one multiply-add"},
        {"5 Shuffle", 0, 2, "two hashes: floor, fract"},
        {"6 Voronoi", 0, 21, "nine hash2 (18 sines), one hash, sin and cos of the angle; nine lengths"},
        {"7 Blur + hue", 4, 5, "five bilinear taps (the floor has one), five sines, rgb2hsv and hsv2rgb"},
        {"8 Trails", 1, 0, "the feedback fetch, a max"},
    };
    return work;
}

std::vector<StageEstimate> estimateStages(double fetchMs, double sineMs) {
    std::vector<StageEstimate> estimates;
    for (const StageWork& work : stageWork()) {
        // With 0.5 ms a fetch and 0.1 ms a sine, the Voronoi row gives 0 * 0.5 + 21 * 0.1 = 2.1
        // ms; work.rest is not priced.
        estimates.push_back({work.stage, work.extraFetches * fetchMs + work.sines * sineMs});
    }
    return estimates;
}

}  // namespace fractalume::bench
