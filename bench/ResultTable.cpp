#include "bench/ResultTable.h"

#include <algorithm>

namespace fractalume::bench {
namespace {

// The least disturbed of the runs with the most iterations: on a shared machine other work
// only ever adds time.
template <typename Figures, typename Key>
std::optional<Figures> settled(const std::vector<std::pair<std::int64_t, Figures>>& runs, Key key) {
    std::int64_t most = 0;
    for (const auto& run : runs)
        most = std::max(most, run.first);
    std::vector<Figures> kept;
    for (const auto& run : runs) {
        if (run.first == most)
            kept.push_back(run.second);
    }
    if (kept.empty())
        return std::nullopt;
    return *std::min_element(kept.begin(), kept.end(),
                             [&](const Figures& a, const Figures& b) { return key(a) < key(b); });
}

std::string formatted(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// value over the same figure of the floor, or "n/a" where the floor has none.
template <typename Figures>
std::string ratioToFloor(double value, const std::optional<Figures>& floor, double Figures::*figure) {
    if (!floor || (*floor).*figure <= 0.0)
        return "n/a";
    return formatted("%.2f", value / (*floor).*figure);
}

}  // namespace

ResultTable& ResultTable::get() {
    static ResultTable table;
    return table;
}

void ResultTable::recordFrame(const Subject& subject, std::int64_t iterations, const FrameFigures& figures) {
    frames_[subject].push_back({iterations, figures});
}
void ResultTable::recordCpu(const Subject& subject, std::int64_t iterations, const CpuFigures& figures) {
    cpu_[subject].push_back({iterations, figures});
}
void ResultTable::recordSteady(const Subject& subject, const SteadyFigures& figures) {
    steady_[subject] = figures;
}
void ResultTable::recordStageCosts(const std::string& size, std::int64_t iterations, const StageCosts& costs) {
    auto it = stageCosts_.find(size);
    if (it == stageCosts_.end() || iterations >= it->second.first)
        stageCosts_[size] = {iterations, costs};
}

void ResultTable::recordLifecycle(const std::string& name, double milliseconds, const std::string& note) {
    for (auto& entry : lifecycle_) {
        if (entry.first != name)
            continue;
        if (milliseconds < entry.second.first)
            entry.second = {milliseconds, note};
        return;
    }
    lifecycle_.push_back({name, {milliseconds, note}});
}

std::optional<FrameFigures> ResultTable::frame(const Subject& subject) const {
    auto it = frames_.find(subject);
    if (it == frames_.end())
        return std::nullopt;
    return settled(it->second, [](const FrameFigures& f) { return f.frameMs; });
}

std::optional<CpuFigures> ResultTable::cpu(const Subject& subject) const {
    auto it = cpu_.find(subject);
    if (it == cpu_.end())
        return std::nullopt;
    return settled(it->second, [](const CpuFigures& f) { return f.wallUs; });
}

void ResultTable::printSummary(std::FILE* out, const MachineInfo& machine, const std::vector<std::string>& sizes,
                               const std::vector<std::string>& subjects) const {
    std::fprintf(out, "\nMachine: %u cores (nproc), GL_RENDERER %s, GL_VERSION %s, LP_NUM_THREADS %s\n", machine.cores,
                 machine.glRenderer.c_str(), machine.glVersion.c_str(), machine.rasteriserThreads.c_str());
    std::fprintf(out, "Load average (1, 5, 15 min) at start: %s; at end: %s\n", machine.loadAtStart.c_str(),
                 currentLoadAverage().c_str());
    std::fprintf(out, "Each figure is the fastest of the measured runs (other work on the machine only adds time).\n");

    std::fprintf(out, "\nFrame time in ms, GPU work included (x floor in brackets)\n\n| preset |");
    for (const std::string& size : sizes)
        std::fprintf(out, " %s |", size.c_str());
    std::fprintf(out, "\n|---|");
    for (std::size_t i = 0; i < sizes.size(); ++i)
        std::fprintf(out, "---|");
    std::fprintf(out, "\n");
    for (const std::string& name : subjects) {
        std::fprintf(out, "| %s |", name.c_str());
        for (const std::string& size : sizes) {
            const auto figures = frame({size, name});
            const auto floor = frame({size, "floor"});
            if (!figures) {
                std::fprintf(out, " - |");
                continue;
            }
            std::fprintf(out, " %.2f (%s) |", figures->frameMs,
                         ratioToFloor(figures->frameMs, floor, &FrameFigures::frameMs).c_str());
        }
        std::fprintf(out, "\n");
    }

    if (!stageCosts_.empty()) {
        std::fprintf(out,
                     "\nWhere the effect's time above the floor goes: per-frame cost of each stage, priced from "
                     "its fetches and sines with the probes of the same run (ms, share of defaults - floor)\n\n"
                     "| stage | extra fetches | sines |");
        for (const std::string& size : sizes)
            std::fprintf(out, " %s |", size.c_str());
        std::fprintf(out, "\n|---|---|---|");
        for (std::size_t i = 0; i < sizes.size(); ++i)
            std::fprintf(out, "---|");
        std::fprintf(out, "\n");
        const auto row = [&](const std::string& label, const std::string& fetches, const std::string& sines,
                             auto value) {
            std::fprintf(out, "| %s | %s | %s |", label.c_str(), fetches.c_str(), sines.c_str());
            for (const std::string& size : sizes) {
                auto it = stageCosts_.find(size);
                if (it == stageCosts_.end()) {
                    std::fprintf(out, " - |");
                    continue;
                }
                const StageCosts& costs = it->second.second;
                const double above = costs.defaultsMs - costs.floorMs;
                const double ms = value(costs);
                std::fprintf(out, " %.2f (%s) |", ms,
                             above > 0.0 ? formatted("%.0f%%", 100.0 * ms / above).c_str() : "-");
            }
            std::fprintf(out, "\n");
        };
        const std::vector<StageWork>& work = stageWork();
        for (std::size_t i = 0; i < work.size(); ++i) {
            row(work[i].stage, std::to_string(work[i].extraFetches), std::to_string(work[i].sines),
                [i](const StageCosts& c) { return i < c.stages.size() ? c.stages[i].ms : 0.0; });
        }
        const auto stageSum = [](const StageCosts& c) {
            double sum = 0.0;
            for (const StageEstimate& e : c.stages)
                sum += e.ms;
            return sum;
        };
        row("sum of the stages", "", "", stageSum);
        row("rest (sqrt, floor/fract, divisions, colour conversions, masks)", "", "",
            [&](const StageCosts& c) { return c.defaultsMs - c.floorMs - stageSum(c); });
        row("measured: defaults - floor", "", "", [](const StageCosts& c) { return c.defaultsMs - c.floorMs; });
        std::fprintf(out, "\nProbe prices per frame (ms): ");
        for (const std::string& size : sizes) {
            auto it = stageCosts_.find(size);
            if (it == stageCosts_.end())
                continue;
            std::fprintf(out, "%s: fetch %.3f, sine %.3f; ", size.c_str(), it->second.second.fetchMs,
                         it->second.second.sineMs);
        }
        std::fprintf(out, "\n");
    }

    std::fprintf(out,
                 "\nTime inside FF_PROCESSOPENGL in us, no glFinish inside: wall / calling-thread CPU "
                 "(x floor)\n\n| preset |");
    for (const std::string& size : sizes)
        std::fprintf(out, " %s |", size.c_str());
    std::fprintf(out, "\n|---|");
    for (std::size_t i = 0; i < sizes.size(); ++i)
        std::fprintf(out, "---|");
    std::fprintf(out, "\n");
    for (const std::string& name : subjects) {
        bool any = false;
        for (const std::string& size : sizes)
            any = any || cpu({size, name}).has_value();
        if (!any)
            continue;
        std::fprintf(out, "| %s |", name.c_str());
        for (const std::string& size : sizes) {
            const auto figures = cpu({size, name});
            const auto floor = cpu({size, "floor"});
            if (!figures) {
                std::fprintf(out, " - |");
                continue;
            }
            std::fprintf(
                out, " %.0f / %.0f (%s / %s) |", figures->wallUs, figures->threadUs,
                ratioToFloor(figures->wallUs, floor, &CpuFigures::wallUs).c_str(),
                ratioToFloor(figures->threadUs, floor, &CpuFigures::threadUs).c_str());
        }
        std::fprintf(out, "\n");
    }

    if (!steady_.empty()) {
        std::fprintf(out,
                     "\nSteady frame, per frame on the calling thread (goal: 0 from the plugin, 0 GL objects)\n\n"
                     "| size | preset | allocations | from plugin code | from GL driver stack | other | GL "
                     "objects created | allocating libraries (one frame) |\n|---|---|---|---|---|---|---|---|\n");
        for (const auto& [subject, figures] : steady_) {
            std::fprintf(out, "| %s | %s | %.2f | %.2f | %.2f | %.2f | %.2f | %s |\n", subject.size.c_str(),
                         subject.name.c_str(), figures.allocationsPerFrame, figures.pluginAllocationsPerFrame,
                         figures.driverAllocationsPerFrame, figures.otherAllocationsPerFrame, figures.glObjectsPerFrame,
                         figures.allocationSites.empty() ? "-" : figures.allocationSites.c_str());
        }
    }

    if (!lifecycle_.empty()) {
        std::fprintf(out, "\nInstance lifecycle\n\n| request | ms | notes |\n|---|---|---|\n");
        for (const auto& [name, figures] : lifecycle_) {
            std::fprintf(out, "| %s | %.2f | %s |\n", name.c_str(), figures.first, figures.second.c_str());
        }
    }
    std::fflush(out);
}

}  // namespace fractalume::bench
