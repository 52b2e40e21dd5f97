// The figures of one run, gathered as the benchmarks finish, so that each can be set against
// the floor measured in the same run and a summary printed at the end.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bench/AllocationCounter.h"
#include "bench/BenchEnvironment.h"
#include "bench/GlObjectCounter.h"
#include "bench/StageCostModel.h"

namespace fractalume::bench {

// Whose frame is measured: "floor" or the name of a parameter preset.
struct Subject {
    std::string size;
    std::string name;

    bool operator<(const Subject& o) const { return size != o.size ? size < o.size : name < o.name; }
};

struct FrameFigures {
    double frameMs = 0.0;  // one frame, GPU work included (glFinish per frame)
};

struct CpuFigures {
    double wallUs = 0.0;    // inside FF_PROCESSOPENGL, on the calling thread, wall clock
    double threadUs = 0.0;  // the same, CPU time of the calling thread only
};

struct SteadyFigures {
    double allocationsPerFrame = 0.0;
    double pluginAllocationsPerFrame = 0.0;
    double driverAllocationsPerFrame = 0.0;
    double otherAllocationsPerFrame = 0.0;
    double glObjectsPerFrame = 0.0;
    std::string allocationSites;
};

// Per-frame prices measured by the cost probes, and the stage estimates made from them.
struct StageCosts {
    double floorMs = 0.0;  // the floor and the defaults of the same run
    double defaultsMs = 0.0;
    double fetchMs = 0.0;
    double sineMs = 0.0;
    std::vector<StageEstimate> stages;
};

class ResultTable {
public:
    static ResultTable& get();

    // Google Benchmark runs a benchmark several times (a short trial run, then the measured
    // runs and any repetitions): the figure kept is the median of the runs with the most
    // iterations.
    void recordFrame(const Subject& subject, std::int64_t iterations, const FrameFigures& figures);
    void recordCpu(const Subject& subject, std::int64_t iterations, const CpuFigures& figures);
    void recordSteady(const Subject& subject, const SteadyFigures& figures);
    void recordStageCosts(const std::string& size, std::int64_t iterations, const StageCosts& costs);
    void recordLifecycle(const std::string& name, double milliseconds, const std::string& note);

    std::optional<FrameFigures> frame(const Subject& subject) const;
    std::optional<CpuFigures> cpu(const Subject& subject) const;

    // Markdown tables of every figure recorded, with the ratios to the floor.
    void printSummary(std::FILE* out, const MachineInfo& machine, const std::vector<std::string>& sizes,
                      const std::vector<std::string>& subjects) const;

private:
    template <typename Figures>
    using Runs = std::map<Subject, std::vector<std::pair<std::int64_t, Figures>>>;

    Runs<FrameFigures> frames_;
    Runs<CpuFigures> cpu_;
    std::map<Subject, SteadyFigures> steady_;
    // The latest of the runs with the most iterations.
    std::map<std::string, std::pair<std::int64_t, StageCosts>> stageCosts_;
    std::vector<std::pair<std::string, std::pair<double, std::string>>> lifecycle_;
};

}  // namespace fractalume::bench
