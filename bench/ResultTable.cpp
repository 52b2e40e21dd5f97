/*
 * Gathers benchmark figures as they arrive and turns them into Markdown tables and goal verdicts
 * at the end. The record methods append or replace entries in one shared table. The lookups then
 * reduce the runs stored for a subject to one figure and return nothing where no run was recorded.
 * Printing only reads, so it has to come after the last record call; printSummary drives it,
 * starting with the frame tables and ending with the goals. Subjects and lifecycle entries are
 * found by exact text, so recording and printing must build their names with the same helper
 * functions.
 */
#include "bench/ResultTable.h"

#include <algorithm>

namespace fractalume::bench {
namespace {

// The least disturbed of the runs with the most iterations: on a shared machine other work
// only ever adds time.
template <typename Figures, typename Key>
std::optional<Figures> settled(const std::vector<std::pair<std::int64_t, Figures>>& runs, Key key) {
    // Runs with fewer iterations are dropped even if they were faster, since a short run says
    // less. With runs (1, 3.0), (100, 5.2) and (100, 4.8), most is 100 and the result is 4.8, not
    // 3.0.
    std::int64_t most = 0;
    for (const auto& run : runs)
        most = std::max(most, run.first);
    std::vector<Figures> kept;
    for (const auto& run : runs) {
        if (run.first == most)
            kept.push_back(run.second);
    }
    // min_element returns the end iterator for an empty range, which must not be dereferenced.
    if (kept.empty())
        return std::nullopt;
    // The whole record of the winning run is returned, so its fields belong together. On a tie the
    // run recorded first wins.
    return *std::min_element(kept.begin(), kept.end(),
                             [&](const Figures& a, const Figures& b) { return key(a) < key(b); });
}

// The rest of a table's header after its first column: one column per frame size, then the
// separator row.
void printSizeColumns(std::FILE* out, const std::vector<std::string>& sizes) {
    // The caller has already printed the first header cell and left the line open. For two sizes
    // this adds two cells, ends the line and writes |---|---|---|, one separator for the first
    // column and one per size.
    for (const std::string& size : sizes)
        std::fprintf(out, " %s |", size.c_str());
    std::fprintf(out, "\n|---|");
    for (std::size_t i = 0; i < sizes.size(); ++i)
        std::fprintf(out, "---|");
    std::fprintf(out, "\n");
}

// The format must take exactly one double. Text beyond 63 characters is cut off by snprintf, not
// written past the buffer.
std::string formatted(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// value over the same figure of the floor, or "n/a" where the floor has none.
template <typename Figures>
std::string ratioToFloor(double value, const std::optional<Figures>& floor, double Figures::*figure) {
    // The member pointer makes sure both sides of the ratio are the same figure. A floor of zero
    // also gives "n/a", so there is no division by zero: 6.0 over a floor of 4.0 prints 1.50, over
    // 0.0 it prints n/a.
    if (!floor || (*floor).*figure <= 0.0)
        return "n/a";
    return formatted("%.2f", value / (*floor).*figure);
}

}  // namespace

// The slash form is relied on elsewhere: printFrameTable cuts the path and one more character off
// the front to get the preset back.
std::string subjectName(const std::string& path, const std::string& preset) {
    return path + "/" + preset;
}

// This text is both the label printed in the lifecycle table and the key printGoals searches for,
// so a figure recorded under any other wording does not reach the goals.
std::string instantiateName(const std::string& path) {
    return "FF_INSTANTIATEGL (" + path + ")";
}

std::string firstFrameName(const std::string& path) {
    return "first FF_PROCESSOPENGL at 1280x720, glFinish included (" + path + ")";
}

ResultTable& ResultTable::get() {
    // Built on the first call and shared by every caller after that. The record methods take no
    // lock, so calls to them must not overlap.
    static ResultTable table;
    return table;
}

void ResultTable::recordFrame(const Subject& subject, std::int64_t iterations, const FrameFigures& figures) {
    // Every run is kept, because which iteration count is the highest is known only when the
    // figures are read.
    frames_[subject].push_back({iterations, figures});
}
void ResultTable::recordCpu(const Subject& subject, std::int64_t iterations, const CpuFigures& figures) {
    cpu_[subject].push_back({iterations, figures});
}
void ResultTable::recordSteady(const Subject& subject, const SteadyFigures& figures) {
    // Unlike the frame and CPU figures, a later recording for the same subject replaces the
    // earlier one.
    steady_[subject] = figures;
}
void ResultTable::recordSwitches(const std::string& path, const SwitchFigures& figures) {
    // Runs are compared by the sum of their two ratios: 1.5 + 1.2 = 2.7 replaces 1.8 + 1.1 = 2.9,
    // although its first ratio is higher. The record is swapped whole, so the preset names and
    // times still match the ratios beside them.
    auto it = switches_.find(path);
    // The least disturbed run: other work only ever adds time.
    if (it == switches_.end() ||
        figures.worstRatio + figures.firstRatio < it->second.worstRatio + it->second.firstRatio)
        switches_[path] = figures;
}

void ResultTable::recordLifecycle(const std::string& name, double milliseconds, const std::string& note) {
    for (auto& entry : lifecycle_) {
        if (entry.first != name)
            continue;
        // The note moves together with the time, so it describes the run whose time is shown. The
        // entry keeps its place, which leaves the table in the order the names were first
        // recorded.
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
    // A subject gets its entry and its first run in the same record call, so a subject that is
    // found has at least one run to choose from.
    return settled(it->second, [](const FrameFigures& f) { return f.frameMs; });
}

std::optional<double> ResultTable::medianFrameMs(const Subject& subject) const {
    auto it = frames_.find(subject);
    if (it == frames_.end())
        return std::nullopt;
    // The same selection by iteration count as in settled, so that the minimum and the median in
    // the goals describe the same set of runs.
    std::int64_t most = 0;
    for (const auto& run : it->second)
        most = std::max(most, run.first);
    std::vector<double> kept;
    for (const auto& run : it->second) {
        if (run.first == most)
            kept.push_back(run.second.frameMs);
    }
    if (kept.empty())
        return std::nullopt;
    std::sort(kept.begin(), kept.end());
    const std::size_t middle = kept.size() / 2;
    // An odd count has a middle element; an even count takes the mean of the two around the
    // middle. For 4.0, 4.4, 5.0 and 9.0 middle is 2 and the result is (4.4 + 5.0) / 2 = 4.7,
    // hardly touched by the slow run.
    return kept.size() % 2 == 1 ? kept[middle] : (kept[middle - 1] + kept[middle]) / 2.0;
}

std::optional<CpuFigures> ResultTable::cpu(const Subject& subject) const {
    auto it = cpu_.find(subject);
    if (it == cpu_.end())
        return std::nullopt;
    // The run is chosen by wall time alone; its thread time comes along from the same run and need
    // not be the lowest one recorded.
    return settled(it->second, [](const CpuFigures& f) { return f.wallUs; });
}

void ResultTable::printFrameTable(std::FILE* out, const std::string& path, const std::vector<std::string>& sizes,
                                  const std::vector<std::string>& presets) const {
    std::fprintf(out, "\nFrame time in ms, %s path, GPU work included (x floor in brackets)\n\n| preset |",
                 path.c_str());
    printSizeColumns(out, sizes);
    std::vector<std::string> rows = {"floor"};
    for (const std::string& preset : presets)
        rows.push_back(subjectName(path, preset));
    for (const std::string& name : rows) {
        // The floor has no path in its name. For the others the path and the slash are cut off:
        // "specialised/defaults" with an 11-character path becomes "defaults" from position 12.
        std::fprintf(out, "| %s |", name == "floor" ? "floor" : name.substr(path.size() + 1).c_str());
        for (const std::string& size : sizes) {
            const auto figures = frame({size, name});
            const auto floor = frame({size, "floor"});
            // A missing figure still prints a cell, so the columns after it stay under their
            // sizes.
            if (!figures) {
                std::fprintf(out, " - |");
                continue;
            }
            std::fprintf(out, " %.2f (%s) |", figures->frameMs,
                         ratioToFloor(figures->frameMs, floor, &FrameFigures::frameMs).c_str());
        }
        std::fprintf(out, "\n");
    }
}

// A stage's cost is what switching it on adds: its preset's frame minus the frame at the
// defaults, both on the specialised path, where each runs a program with just the stages it
// needs. On the single path the same difference is about zero: every stage always runs.
void ResultTable::printStageCosts(std::FILE* out, const std::vector<std::string>& sizes,
                                  const std::vector<std::string>& presets) const {
    std::fprintf(out,
                 "\nStage costs measured by removal: the stage's preset minus the defaults, specialised path "
                 "(ms, x floor)\n\n| stage |");
    printSizeColumns(out, sizes);
    // Prints one row; value maps a size to a cost in ms, or to nothing where an input is missing.
    // With a preset at 9 ms, the defaults at 6 ms and the floor at 4 ms, the cell reads 3.00
    // (0.75). The cost is a difference of two measurements, so noise can make a cheap stage come
    // out slightly negative.
    const auto row = [&](const std::string& label, auto value) {
        std::fprintf(out, "| %s |", label.c_str());
        for (const std::string& size : sizes) {
            const auto floor = frame({size, "floor"});
            const std::optional<double> ms = value(size);
            if (!floor || !ms) {
                std::fprintf(out, " - |");
                continue;
            }
            std::fprintf(out, " %.2f (%.2f) |", *ms, *ms / floor->frameMs);
        }
        std::fprintf(out, "\n");
    };
    const auto specialisedMs = [&](const std::string& size, const std::string& preset) -> std::optional<double> {
        const auto figures = frame({size, subjectName("specialised", preset)});
        return figures ? std::optional<double>(figures->frameMs) : std::nullopt;
    };
    // This row measures from the floor, while the stage rows below measure from the defaults, so
    // the base cost is not counted again in each stage.
    row("the defaults above the floor (beat, colour conversions, selects)",
        [&](const std::string& size) -> std::optional<double> {
            const auto defaults = specialisedMs(size, presets.front());
            const auto floor = frame({size, "floor"});
            if (!defaults || !floor)
                return std::nullopt;
            return *defaults - floor->frameMs;
        });
    for (const std::string& preset : presets) {
        // The defaults minus themselves would be zero, and the preset with every stage on is not
        // the cost of one stage.
        if (preset == presets.front() || preset == "all_stages")
            continue;
        row(preset, [&](const std::string& size) -> std::optional<double> {
            const auto active = specialisedMs(size, preset);
            const auto defaults = specialisedMs(size, presets.front());
            if (!active || !defaults)
                return std::nullopt;
            return *active - *defaults;
        });
    }
}

std::optional<double> ResultTable::lifecycleMs(const std::string& name) const {
    for (const auto& entry : lifecycle_) {
        if (entry.first == name)
            return entry.second.first;
    }
    return std::nullopt;
}

void ResultTable::printGoals(std::FILE* out, const std::vector<std::string>& sizes,
                             const std::vector<std::string>& presets) const {
    std::fprintf(out,
                 "\nAgainst the goals (specialised path; frame ratios min / median over the runs)\n\n"
                 "| goal | measured | met |\n|---|---|---|\n");
    // Gives fastest over fastest and median over median, each pair taken from the floor at the
    // same size. The verdicts use the second, which a single lucky run moves less; the first is
    // printed for comparison.
    const auto ratios = [&](const std::string& size,
                            const std::string& preset) -> std::optional<std::pair<double, double>> {
        const auto floorMin = frame({size, "floor"});
        const auto floorMedian = medianFrameMs({size, "floor"});
        const auto min = frame({size, subjectName("specialised", preset)});
        const auto median = medianFrameMs({size, subjectName("specialised", preset)});
        if (!floorMin || !floorMedian || !min || !median)
            return std::nullopt;
        return std::pair{min->frameMs / floorMin->frameMs, *median / *floorMedian};
    };
    for (const std::string& size : sizes) {
        // The goals are judged at these two sizes alone; other sizes appear just in the tables.
        if (size != "1280x720" && size != "1920x1080")
            continue;
        if (const auto r = ratios(size, presets.front())) {
            std::fprintf(out, "| defaults <= 1.2x floor at %s | %.2f / %.2f | %s |\n", size.c_str(), r->first,
                         r->second, r->second <= 1.2 ? "yes" : "no");
        }
        // Starting at zero lets an empty worstPreset mean that no single stage had a ratio, in
        // which case the row is left out. Equal ratios keep the preset that comes first.
        double worst = 0.0;
        std::string worstPreset;
        for (const std::string& preset : presets) {
            if (preset == presets.front() || preset == "all_stages")
                continue;
            if (const auto r = ratios(size, preset); r && r->second > worst) {
                worst = r->second;
                worstPreset = preset;
            }
        }
        if (!worstPreset.empty()) {
            std::fprintf(out, "| each single stage <= 2.5x floor at %s | worst %s: %.2f (median) | %s |\n",
                         size.c_str(), worstPreset.c_str(), worst, worst <= 2.5 ? "yes" : "no");
        }
        const auto allSingle = medianFrameMs({size, subjectName("single", kAllStages)});
        const auto allSpecialised = medianFrameMs({size, subjectName("specialised", kAllStages)});
        const auto allSecondSingle = medianFrameMs({size, subjectName(kSecondSingle, kAllStages)});
        // The second single-program instance is optional and shows how far two instances of the
        // same program differ in this run, a measure for reading the percentage that follows.
        if (allSingle && allSpecialised) {
            std::string secondInstance;
            if (allSecondSingle) {
                char text[96];
                std::snprintf(text, sizeof text, "; a second single-program instance %.2f ms (%+.1f %%)",
                              *allSecondSingle, (*allSecondSingle / *allSingle - 1.0) * 100.0);
                secondInstance = text;
            }
            // The verdict allows 5 % above the single program: 10.4 ms against 10.0 ms prints +4.0
            // % and "yes", 10.6 ms prints +6.0 % and "no".
            std::fprintf(out,
                         "| all stages no worse than the single program at %s | %.2f / %.2f ms (median, %+.1f %%)%s "
                         "| %s |\n",
                         size.c_str(), *allSpecialised, *allSingle, (*allSpecialised / *allSingle - 1.0) * 100.0,
                         secondInstance.c_str(), *allSpecialised <= *allSingle * 1.05 ? "yes" : "no");
        }
    }
    const auto instSingle = lifecycleMs(instantiateName("single"));
    const auto firstSingle = lifecycleMs(firstFrameName("single"));
    const auto instSpecialised = lifecycleMs(instantiateName("specialised"));
    const auto firstSpecialised = lifecycleMs(firstFrameName("specialised"));
    // All four figures are needed, or the sums would compare unlike things. Each is the fastest
    // recorded under its own name, so a sum may join two different runs. For example, 200 + 100 ms
    // before and 420 ms after gives 1.40x and "yes".
    if (instSingle && firstSingle && instSpecialised && firstSpecialised) {
        const double before = *instSingle + *firstSingle;
        const double after = *instSpecialised + *firstSpecialised;
        std::fprintf(
            out,
            "| FF_INSTANTIATEGL + first frame <= 1.5x the single program's | %.0f ms against %.0f ms: %.2fx | %s |\n",
            after, before, after / before, after <= 1.5 * before ? "yes" : "no");
    }
    // One row per recorded path, in the text order of the map. The verdict rests on the slowest
    // frame's ratio; the first-frame ratio is shown for information and does not change it.
    for (const auto& [path, figures] : switches_) {
        std::fprintf(out,
                     "| no frame slower than twice its preset's median (%s path, values switched every 6 frames) | "
                     "slowest of all: %s %.2f ms against %.2f ms, %.2fx; first frame after a switch (median over "
                     "the switches): at most %.2fx (%s) | %s |\n",
                     path.c_str(), figures.worstPreset.c_str(), figures.worstMs, figures.medianMs, figures.worstRatio,
                     figures.firstRatio, figures.firstPreset.c_str(), figures.worstRatio <= 2.0 ? "yes" : "no");
    }
}

// presets must not be empty when sizes has entries, since the stage costs and the goals take
// presets.front() as the defaults.
void ResultTable::printSummary(std::FILE* out, const MachineInfo& machine, const std::vector<std::string>& sizes,
                               const std::vector<std::string>& presets) const {
    std::fprintf(out, "\nMachine: %u cores (nproc), GL_RENDERER %s, GL_VERSION %s, LP_NUM_THREADS %s\n", machine.cores,
                 machine.glRenderer.c_str(), machine.glVersion.c_str(), machine.rasteriserThreads.c_str());
    // The second load average is read while printing, so it stands for the end of the run only if
    // the summary is printed right after the benchmarks.
    std::fprintf(out, "Load average (1, 5, 15 min) at start: %s; at end: %s\n", machine.loadAtStart.c_str(),
                 currentLoadAverage().c_str());
    std::fprintf(out, "Each figure is the fastest of the measured runs (other work on the machine only adds time).\n");

    printFrameTable(out, "single", sizes, presets);
    printFrameTable(out, "specialised", sizes, presets);
    printStageCosts(out, sizes, presets);

    // CPU figures are looked up under the "chosen" path, not under the two paths of the frame
    // tables, so they have to be recorded with that name.
    std::vector<std::string> subjects = {"floor"};
    for (const std::string& preset : presets)
        subjects.push_back(subjectName("chosen", preset));
    std::fprintf(out,
                 "\nTime inside FF_PROCESSOPENGL in us, no glFinish inside: wall / calling-thread CPU "
                 "(x floor)\n\n| preset |");
    printSizeColumns(out, sizes);
    for (const std::string& name : subjects) {
        // A subject without a CPU figure at any size gets no row, where the frame tables would
        // print a row of dashes.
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
            // Wall and thread time are each set against the floor's own figure of the same kind,
            // so one ratio can be "n/a" while the other has a value.
            std::fprintf(out, " %.0f / %.0f (%s / %s) |", figures->wallUs, figures->threadUs,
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
        // The rows follow the order of Subject, which compares sizes as text: "1920x1080" comes
        // before "640x360".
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
    printGoals(out, sizes, presets);
    // Pushes the buffered text out now, so the summary is not lost if the process later ends
    // without closing the stream.
    std::fflush(out);
}

}  // namespace fractalume::bench
