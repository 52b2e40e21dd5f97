// fractalume_bench: what a frame of the effect costs a host, against the cheapest frame an
// effect with a feedback texture can have. Runs in a GLX context (Xvfb and Mesa's software
// renderer when there is no GPU) and talks to the plugin only through plugMain.
//
//   fractalume_bench [--plugin=PATH] [--summary_out=FILE] [Google Benchmark flags]
//
// After the benchmarks it prints markdown tables of every figure with its ratio to the floor,
// and writes them to FILE too when asked.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/BenchEnvironment.h"
#include "bench/Benchmarks.h"
#include "bench/ResultTable.h"

using namespace fractalume::bench;

namespace {

// Takes --name=value out of argv; returns the value or the fallback.
std::string takeOption(int& argc, char** argv, const char* name, std::string fallback) {
    const std::string prefix = std::string("--") + name + "=";
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], prefix.c_str(), prefix.size()) != 0)
            continue;
        fallback = argv[i] + prefix.size();
        for (int j = i; j + 1 < argc; ++j)
            argv[j] = argv[j + 1];
        --argc;
        break;
    }
    return fallback;
}

void printSummary(std::FILE* out) {
    std::vector<std::string> sizes;
    for (const FrameSize& size : benchmarkSizes())
        sizes.push_back(size.label());
    ResultTable::get().printSummary(out, BenchEnvironment::get().machine(), sizes, summarySubjects());
}

}  // namespace

int main(int argc, char** argv) {
    const std::string pluginPath = takeOption(argc, argv, "plugin", FRACTALUME_PLUGIN);
    const std::string summaryPath = takeOption(argc, argv, "summary_out", "");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;

    if (!BenchEnvironment::start(pluginPath))
        return 1;
    const MachineInfo& machine = BenchEnvironment::get().machine();
    benchmark::AddCustomContext("cores", std::to_string(machine.cores));
    benchmark::AddCustomContext("gl_renderer", machine.glRenderer);
    benchmark::AddCustomContext("gl_version", machine.glVersion);
    benchmark::AddCustomContext("lp_num_threads", machine.rasteriserThreads);
    benchmark::AddCustomContext("load_average_at_start", machine.loadAtStart);

    registerBenchmarks();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    printSummary(stdout);
    if (!summaryPath.empty()) {
        if (std::FILE* file = std::fopen(summaryPath.c_str(), "w")) {
            printSummary(file);
            std::fclose(file);
        } else {
            std::fprintf(stderr, "fractalume_bench: cannot write %s\n", summaryPath.c_str());
        }
    }
    releaseBenchmarkResources();
    BenchEnvironment::stop();
    return 0;
}
