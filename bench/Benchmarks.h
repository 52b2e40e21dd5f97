// Registers every benchmark of the program with Google Benchmark, in the order they run: for
// each size the frame sweep (floor and every preset, interleaved), then the plugin's CPU time
// and steady-frame resources against the floor's.
#pragma once

#include <string>
#include <vector>

#include "bench/FrameScene.h"

namespace fractalume::bench {

const std::vector<FrameSize>& benchmarkSizes();

// "floor" followed by the preset names, in the order of the summary.
std::vector<std::string> summarySubjects();

void registerBenchmarks();

// Drops the GL objects kept between benchmarks; needs the context still current.
void releaseBenchmarkResources();

}  // namespace fractalume::bench
