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

namespace fractalume::bench {

// Whose frame is measured: "floor", or a program path and a parameter preset as
// "single/defaults" (see subjectName).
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

std::string subjectName(const std::string& path, const std::string& preset);
// The preset with every stage on, and the second single-program instance timed with it.
inline constexpr const char* kAllStages = "all_stages";
inline constexpr const char* kSecondSingle = "second_single";
// Names of the lifecycle figures the goals are read from.
std::string instantiateName(const std::string& path);
std::string firstFrameName(const std::string& path);

// Frames right after a switch of the values, against the steady frames of the same values.
struct SwitchFigures {
    double worstRatio = 0.0;  // slowest frame over the median frame of its preset
    std::string worstPreset;
    double worstMs = 0.0;
    double medianMs = 0.0;  // of that preset
    // The median over the switches of the first frame after one, over the median of the later
    // frames: what a switch itself costs, with the machine's random stalls mostly left out.
    double firstRatio = 0.0;
    std::string firstPreset;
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
    void recordSwitches(const std::string& path, const SwitchFigures& figures);
    void recordLifecycle(const std::string& name, double milliseconds, const std::string& note);

    // The fastest of the runs with the most iterations; the median of the same runs.
    std::optional<FrameFigures> frame(const Subject& subject) const;
    std::optional<double> medianFrameMs(const Subject& subject) const;
    std::optional<CpuFigures> cpu(const Subject& subject) const;

    // Markdown tables of every figure recorded, with the ratios to the floor. presets: in
    // order, the defaults first and the single stages after it.
    void printSummary(std::FILE* out, const MachineInfo& machine, const std::vector<std::string>& sizes,
                      const std::vector<std::string>& presets) const;

private:
    void printFrameTable(std::FILE* out, const std::string& path, const std::vector<std::string>& sizes,
                         const std::vector<std::string>& presets) const;
    void printStageCosts(std::FILE* out, const std::vector<std::string>& sizes,
                         const std::vector<std::string>& presets) const;
    void printGoals(std::FILE* out, const std::vector<std::string>& sizes,
                    const std::vector<std::string>& presets) const;
    std::optional<double> lifecycleMs(const std::string& name) const;

    template <typename Figures>
    using Runs = std::map<Subject, std::vector<std::pair<std::int64_t, Figures>>>;

    Runs<FrameFigures> frames_;
    Runs<CpuFigures> cpu_;
    std::map<Subject, SteadyFigures> steady_;
    std::map<std::string, SwitchFigures> switches_;
    std::vector<std::pair<std::string, std::pair<double, std::string>>> lifecycle_;
};

}  // namespace fractalume::bench
