// Registers every benchmark of the program with Google Benchmark, in the order they run: for
// each size the frame sweep (floor and every preset on both program paths, interleaved), then
// the plugin's CPU time and steady-frame resources against the floor's; then frames across value
// switches, the sustained rate for the render tool's comparison, and the instance lifecycle.
#pragma once

#include <string>
#include <vector>

#include "bench/FrameScene.h"

namespace fractalume::bench {

const std::vector<FrameSize>& benchmarkSizes();

// The preset names in the order of the summary, the defaults first.
std::vector<std::string> summaryPresets();

// Frames per run of the Sustained benchmarks.
void setSustainedFrames(int frames);

void registerBenchmarks();

// Drops the GL objects kept between benchmarks; needs the context still current.
void releaseBenchmarkResources();

}  // namespace fractalume::bench
