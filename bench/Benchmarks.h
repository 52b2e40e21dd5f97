// Registers every benchmark of the program with Google Benchmark, in the order they run: for
// each size the floor first (the figures after it are read against it), then the effect.
#pragma once

#include <string>
#include <vector>

#include "FrameScene.h"

namespace fractalume::bench {

const std::vector<FrameSize>& benchmarkSizes();

// "floor" followed by the preset names, in the order of the summary.
std::vector<std::string> summarySubjects();

void registerBenchmarks();

}  // namespace fractalume::bench
