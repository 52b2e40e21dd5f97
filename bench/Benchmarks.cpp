#include "bench/Benchmarks.h"

#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include "bench/AllocationCounter.h"
#include "bench/BenchEnvironment.h"
#include "bench/FloorPipeline.h"
#include "bench/GlObjectCounter.h"
#include "bench/ParameterPresets.h"
#include "bench/PluginRenderer.h"
#include "bench/ResultTable.h"

namespace fractalume::bench {
namespace {

const std::string kFloor = "floor";
constexpr int kWarmUpFrames = 4;
constexpr int kSteadyFrames = 20;
const FrameSize kLifecycleSize{1280, 720};

using Clock = std::chrono::steady_clock;

double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

bool isLargest(FrameSize size) {
    return size.width >= 3840;
}

// One scene at a time, kept across benchmarks of the same size: making the test card and its
// texture costs more than many frames at 4K.
std::unique_ptr<FrameScene> gScene;

const FrameScene* sceneFor(FrameSize size, std::string& error) {
    if (gScene && gScene->size().width == size.width && gScene->size().height == size.height)
        return gScene.get();
    gScene.reset();
    host::Expected<FrameScene> scene = FrameScene::create(size);
    if (!scene) {
        error = scene.error();
        return nullptr;
    }
    gScene = std::make_unique<FrameScene>(std::move(*scene));
    return gScene.get();
}

host::Expected<std::unique_ptr<FrameRenderer>> makeRenderer(const FrameScene& scene, const std::string& subject,
                                                            ProgramRequest path = ProgramRequest::Chosen) {
    if (subject == kFloor) {
        auto floor = FloorPipeline::create(scene);
        if (!floor)
            return host::Error{floor.error()};
        return std::unique_ptr<FrameRenderer>(std::move(*floor));
    }
    auto plugin = PluginRenderer::create(BenchEnvironment::get().plugin(), scene, presetNamed(subject), path);
    if (!plugin)
        return host::Error{plugin.error()};
    return std::unique_ptr<FrameRenderer>(std::move(*plugin));
}

// The scene and the renderer of one benchmark, warmed up: the feedback targets exist and the
// driver has compiled its shader variants.
struct Setup {
    const FrameScene* scene = nullptr;
    std::unique_ptr<FrameRenderer> renderer;
    std::string error;

    void frame() const {
        scene->bindHostOutput();
        renderer->renderFrame();
    }
};

Setup makeSetup(FrameSize size, const std::string& subject, ProgramRequest path = ProgramRequest::Chosen) {
    Setup setup;
    setup.scene = sceneFor(size, setup.error);
    if (setup.scene == nullptr)
        return setup;
    auto renderer = makeRenderer(*setup.scene, subject, path);
    if (!renderer) {
        setup.error = renderer.error();
        return setup;
    }
    setup.renderer = std::move(*renderer);
    for (int i = 0; i < kWarmUpFrames; ++i)
        setup.frame();
    glFinish();
    return setup;
}

void setRatio(benchmark::State& state, const char* counter, double value, std::optional<double> floor) {
    if (floor && *floor > 0.0)
        state.counters[counter] = value / *floor;
}

// Other work on a shared machine only ever adds time to a frame, so the fastest of a subject's
// interleaved frames is the best estimate of its own cost.
double fastest(const std::vector<double>& values) {
    return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
}

double timedFrame(const Setup& setup) {
    const Clock::time_point start = Clock::now();
    setup.frame();
    glFinish();
    return secondsSince(start) * 1e3;
}

double median(std::vector<double> values) {
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

// One frame as a host sees it: the plugin's calls plus the GPU work they cause, up to glFinish.
// Every round renders one frame of the floor and, for each preset in turn, one frame on each
// program path (one plugin instance per path, its values switched through FF_SETPARAMETER
// between frames), so that other work on the machine falls on all of them alike; each figure is
// the fastest of its frames. With every stage on, both paths draw with the same program, so a
// second instance of the single program is timed there too: how far apart two instances of one
// path come out is the measure against which the paths' difference is read. The instances take
// turns at going first.
void frameSweep(benchmark::State& state, FrameSize size) {
    Setup floor = makeSetup(size, kFloor);
    Setup single = floor.error.empty() ? makeSetup(size, "defaults", ProgramRequest::Single) : Setup{};
    Setup specialised = single.error.empty() ? makeSetup(size, "defaults", ProgramRequest::Specialised) : Setup{};
    Setup secondSingle = specialised.error.empty() ? makeSetup(size, "defaults", ProgramRequest::Single) : Setup{};
    for (const Setup* setup : {&floor, &single, &specialised, &secondSingle}) {
        if (!setup->error.empty()) {
            state.SkipWithError(setup->error.c_str());
            return;
        }
    }
    const std::vector<ParameterPreset>& presets = parameterPresets();
    // The first two instances' paths, in the order of `instances` below.
    const ProgramRequest paths[] = {ProgramRequest::Single, ProgramRequest::Specialised};
    // Per instance (single, specialised, second single) and preset, the frames' times.
    std::vector<std::vector<double>> presetMs[3] = {std::vector<std::vector<double>>(presets.size()),
                                                    std::vector<std::vector<double>>(presets.size()),
                                                    std::vector<std::vector<double>>(presets.size())};
    const Setup* const instances[3] = {&single, &specialised, &secondSingle};
    std::vector<double> floorMs;
    std::size_t round = 0;
    for (auto _ : state) {
        floorMs.push_back(timedFrame(floor));
        for (std::size_t p = 0; p < presets.size(); ++p) {
            const std::size_t count = presets[p].name == kAllStages ? 3 : 2;
            for (std::size_t turn = 0; turn < count; ++turn) {
                const std::size_t instance = (turn + round) % count;
                const Setup& setup = *instances[instance];
                state.PauseTiming();
                static_cast<PluginRenderer&>(*setup.renderer).applyPreset(presets[p]);
                // One untimed frame lets the new values settle (trails fill, bars move).
                setup.frame();
                glFinish();
                state.ResumeTiming();
                presetMs[instance][p].push_back(timedFrame(setup));
            }
        }
        ++round;
    }

    const double floorFrame = fastest(floorMs);
    ResultTable& table = ResultTable::get();
    table.recordFrame({size.label(), kFloor}, state.iterations(), FrameFigures{floorFrame});
    state.counters["floor_ms"] = floorFrame;
    for (int path = 0; path < 2; ++path) {
        const std::string name = programRequestName(paths[path]);
        for (std::size_t p = 0; p < presets.size(); ++p) {
            const double ms = fastest(presetMs[path][p]);
            table.recordFrame({size.label(), subjectName(name, presets[p].name)}, state.iterations(), FrameFigures{ms});
            state.counters[name + "_" + presets[p].name + "_ms"] = ms;
            state.counters[name + "_" + presets[p].name + "_x_floor"] = ms / floorFrame;
        }
    }
    for (std::size_t p = 0; p < presets.size(); ++p) {
        if (presets[p].name != kAllStages)
            continue;
        const double ms = fastest(presetMs[2][p]);
        table.recordFrame({size.label(), subjectName(kSecondSingle, kAllStages)}, state.iterations(), FrameFigures{ms});
        state.counters[std::string(kSecondSingle) + "_" + kAllStages + "_ms"] = ms;
    }
}

// Values switched every few frames through every preset and back, as in a show: a program the
// renderer had not compiled yet, or anything else made at a switch, shows as a frame far slower
// than the steady frames of the same values.
void stageSwitches(benchmark::State& state, FrameSize size, ProgramRequest path) {
    Setup setup = makeSetup(size, "defaults", path);
    if (!setup.error.empty()) {
        state.SkipWithError(setup.error.c_str());
        return;
    }
    constexpr int kFramesPerSwitch = 6;
    const std::vector<ParameterPreset>& presets = parameterPresets();
    // Per preset: the first frame after each switch to it, and the frames after that one.
    std::vector<std::vector<double>> firstMs(presets.size()), laterMs(presets.size());
    auto& plugin = static_cast<PluginRenderer&>(*setup.renderer);
    for (auto _ : state) {
        for (std::size_t p = 0; p < presets.size(); ++p) {
            plugin.applyPreset(presets[p]);
            firstMs[p].push_back(timedFrame(setup));
            for (int frame = 1; frame < kFramesPerSwitch; ++frame)
                laterMs[p].push_back(timedFrame(setup));
        }
    }
    SwitchFigures figures;
    for (std::size_t p = 0; p < presets.size(); ++p) {
        const double typical = median(laterMs[p]);
        if (typical <= 0.0)
            continue;
        const double slowest = std::max(*std::max_element(firstMs[p].begin(), firstMs[p].end()),
                                        *std::max_element(laterMs[p].begin(), laterMs[p].end()));
        if (slowest / typical > figures.worstRatio)
            figures = SwitchFigures{slowest / typical, presets[p].name,    slowest,
                                    typical,           figures.firstRatio, figures.firstPreset};
        const double first = median(firstMs[p]) / typical;
        if (first > figures.firstRatio) {
            figures.firstRatio = first;
            figures.firstPreset = presets[p].name;
        }
    }
    state.counters["worst_x_median"] = figures.worstRatio;
    state.counters["first_after_switch_x_median"] = figures.firstRatio;
    state.SetLabel("worst: " + figures.worstPreset + ", first after a switch: " + figures.firstPreset);
    ResultTable::get().recordSwitches(programRequestName(path), figures);
}

// The plugin's sustained frame rate for bench/render-throughput: --sustained_frames frames of the
// defaults back to back, each up to glFinish, on the path the plugin picks itself (as the
// render tool's instance does); the rate is that of the median frame.
int gSustainedFrames = 120;
}  // namespace

namespace {

void sustained(benchmark::State& state, FrameSize size) {
    Setup setup = makeSetup(size, "defaults");
    if (!setup.error.empty()) {
        state.SkipWithError(setup.error.c_str());
        return;
    }
    std::vector<double> frameMs;
    for (auto _ : state) {
        frameMs.clear();
        for (int frame = 0; frame < gSustainedFrames; ++frame)
            frameMs.push_back(timedFrame(setup));
    }
    const double typical = median(frameMs);
    state.counters["frames"] = static_cast<double>(frameMs.size());
    state.counters["median_ms"] = typical;
    state.counters["fps"] = typical > 0.0 ? 1000.0 / typical : 0.0;
}

// The plugin on the path it picks itself, as a host gets it.
std::string chosenSubject(const std::string& subject) {
    return subject == kFloor ? kFloor : subjectName(programRequestName(ProgramRequest::Chosen), subject);
}

// Time spent inside the frame call itself. The GPU is idle at entry (glFinish before, outside
// the timed region), and nothing waits for it inside but what the driver itself waits for.
void cpuTime(benchmark::State& state, FrameSize size, const std::string& subject) {
    Setup setup = makeSetup(size, subject);
    if (!setup.error.empty()) {
        state.SkipWithError(setup.error.c_str());
        return;
    }
    double wallSum = 0.0;
    double threadSum = 0.0;
    for (auto _ : state) {
        setup.scene->bindHostOutput();
        glFinish();
        const Clock::time_point wallStart = Clock::now();
        const double threadStart = threadCpuSeconds();
        setup.renderer->renderFrame();
        const double thread = threadCpuSeconds() - threadStart;
        const double wall = secondsSince(wallStart);
        state.SetIterationTime(wall);
        wallSum += wall;
        threadSum += thread;
    }
    glFinish();
    const double n = static_cast<double>(state.iterations());
    const CpuFigures figures{wallSum * 1e6 / n, threadSum * 1e6 / n};
    state.counters["wall_us"] = figures.wallUs;
    state.counters["thread_cpu_us"] = figures.threadUs;
    ResultTable::get().recordCpu({size.label(), chosenSubject(subject)}, state.iterations(), figures);
    const auto floor = ResultTable::get().cpu({size.label(), kFloor});
    setRatio(state, "x_floor_wall", figures.wallUs, floor ? std::optional<double>(floor->wallUs) : std::nullopt);
    setRatio(state, "x_floor_thread_cpu", figures.threadUs,
             floor ? std::optional<double>(floor->threadUs) : std::nullopt);
}

// Allocations and GL objects created by steady frames, counted on the calling thread while the
// frame call runs.
void steadyFrameResources(benchmark::State& state, FrameSize size, const std::string& subject) {
    Setup setup = makeSetup(size, subject);
    if (!setup.error.empty()) {
        state.SkipWithError(setup.error.c_str());
        return;
    }
    AllocationTally sum;
    std::size_t glObjects = 0;
    std::string sites;
    for (auto _ : state) {
        setup.scene->bindHostOutput();
        beginCountingGlObjects();
        beginCountingAllocations();
        setup.renderer->renderFrame();
        const AllocationTally tally = endCountingAllocations();
        glObjects += endCountingGlObjects().total();
        glFinish();
        sum.total += tally.total;
        sum.fromPlugin += tally.fromPlugin;
        sum.fromDriver += tally.fromDriver;
        sum.fromOther += tally.fromOther;
        if (tally.total > 0 && sites.empty())
            sites = describeLastAllocationSites(4);
    }
    const double n = static_cast<double>(state.iterations());
    SteadyFigures figures;
    figures.allocationsPerFrame = static_cast<double>(sum.total) / n;
    figures.pluginAllocationsPerFrame = static_cast<double>(sum.fromPlugin) / n;
    figures.driverAllocationsPerFrame = static_cast<double>(sum.fromDriver) / n;
    figures.otherAllocationsPerFrame = static_cast<double>(sum.fromOther) / n;
    figures.glObjectsPerFrame = static_cast<double>(glObjects) / n;
    figures.allocationSites = sites;
    state.counters["allocs"] = figures.allocationsPerFrame;
    state.counters["allocs_plugin"] = figures.pluginAllocationsPerFrame;
    state.counters["allocs_driver"] = figures.driverAllocationsPerFrame;
    state.counters["allocs_other"] = figures.otherAllocationsPerFrame;
    state.counters["gl_objects"] = figures.glObjectsPerFrame;
    if (!sites.empty())
        state.SetLabel(sites);
    ResultTable::get().recordSteady({size.label(), chosenSubject(subject)}, figures);
}

host::PixelRect lifecycleViewport() {
    return host::PixelRect{0, 0, kLifecycleSize.width, kLifecycleSize.height};
}

std::string objectsNote(double perCall) {
    char text[96];
    std::snprintf(text, sizeof text, "%.1f GL objects created per call", perCall);
    return text;
}

// FF_INSTANTIATEGL: the GL loader's look-ups (first instance only), compiling and linking both programs, building the
// quad.
void instantiateGl(benchmark::State& state, ProgramRequest path) {
    const host::PluginHost& plugin = BenchEnvironment::get().plugin();
    double total = 0.0;
    std::size_t glObjects = 0;
    for (auto _ : state) {
        beginCountingGlObjects();
        const Clock::time_point start = Clock::now();
        host::Expected<host::PluginInstance> instance = instantiateWithPrograms(plugin, lifecycleViewport(), path);
        const double seconds = secondsSince(start);
        glObjects += endCountingGlObjects().total();
        state.SetIterationTime(seconds);
        total += seconds;
        if (!instance) {
            state.SkipWithError(instance.error().c_str());
            return;
        }
        instance->release();
        glFinish();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["gl_objects"] = static_cast<double>(glObjects) / n;

    // One more, untimed, with the allocations counted: the instance itself is the plugin's own
    // allocation, so this also shows that the attribution sees the plugin's code.
    beginCountingAllocations();
    host::Expected<host::PluginInstance> counted = instantiateWithPrograms(plugin, lifecycleViewport(), path);
    const AllocationTally tally = endCountingAllocations();
    if (counted)
        counted->release();
    state.counters["allocs_plugin"] = static_cast<double>(tally.fromPlugin);
    state.counters["allocs_driver"] = static_cast<double>(tally.fromDriver);
    ResultTable::get().recordLifecycle(instantiateName(programRequestName(path)), total * 1e3 / n,
                                       objectsNote(static_cast<double>(glObjects) / n) +
                                           "; allocations: " + std::to_string(tally.fromPlugin) + " from the plugin, " +
                                           std::to_string(tally.fromDriver) + " from the GL driver stack");
}

// The first FF_PROCESSOPENGL of a new instance: it creates the feedback targets, and the
// driver compiles the programs' machine code on first use.
void firstFrame(benchmark::State& state, ProgramRequest path) {
    host::Expected<FrameScene> scene = FrameScene::create(kLifecycleSize);
    if (!scene) {
        state.SkipWithError(scene.error().c_str());
        return;
    }
    double total = 0.0;
    std::size_t glObjects = 0;
    for (auto _ : state) {
        auto renderer =
            PluginRenderer::create(BenchEnvironment::get().plugin(), *scene, presetNamed("all_stages"), path);
        if (!renderer) {
            state.SkipWithError(renderer.error().c_str());
            return;
        }
        glFinish();
        scene->bindHostOutput();
        beginCountingGlObjects();
        const Clock::time_point start = Clock::now();
        (*renderer)->renderFrame();
        glFinish();
        const double seconds = secondsSince(start);
        glObjects += endCountingGlObjects().total();
        state.SetIterationTime(seconds);
        total += seconds;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["gl_objects"] = static_cast<double>(glObjects) / n;
    ResultTable::get().recordLifecycle(firstFrameName(programRequestName(path)), total * 1e3 / n,
                                       objectsNote(static_cast<double>(glObjects) / n));
}

// FF_DEINSTANTIATEGL of an instance that has rendered, so its feedback targets exist too.
void deinstantiateGl(benchmark::State& state) {
    host::Expected<FrameScene> scene = FrameScene::create(kLifecycleSize);
    if (!scene) {
        state.SkipWithError(scene.error().c_str());
        return;
    }
    const host::PluginHost& plugin = BenchEnvironment::get().plugin();
    double total = 0.0;
    for (auto _ : state) {
        host::Expected<host::PluginInstance> instance = plugin.instantiate(lifecycleViewport());
        if (!instance) {
            state.SkipWithError(instance.error().c_str());
            return;
        }
        scene->bindHostOutput();
        instance->processFrame(scene->inputTexture(), kLifecycleSize.width, kLifecycleSize.height,
                               scene->hostFramebuffer(), lifecycleViewport());
        glFinish();
        const Clock::time_point start = Clock::now();
        instance->release();
        const double seconds = secondsSince(start);
        state.SetIterationTime(seconds);
        total += seconds;
        glFinish();
    }
    ResultTable::get().recordLifecycle("FF_DEINSTANTIATEGL (after one frame)",
                                       total * 1e3 / static_cast<double>(state.iterations()), "");
}

std::vector<std::string> presetNames() {
    std::vector<std::string> names;
    for (const ParameterPreset& preset : parameterPresets())
        names.push_back(preset.name);
    return names;
}

}  // namespace

void releaseBenchmarkResources() {
    gScene.reset();
}

const std::vector<FrameSize>& benchmarkSizes() {
    static const std::vector<FrameSize> sizes = {{640, 360}, {1280, 720}, {1920, 1080}, {3840, 2160}};
    return sizes;
}

std::vector<std::string> summaryPresets() {
    return presetNames();
}

void setSustainedFrames(int frames) {
    gSustainedFrames = frames > 0 ? frames : gSustainedFrames;
}

void registerBenchmarks() {
    const std::vector<std::string> cpuSubjects = {kFloor, "defaults", "all_stages"};
    for (const FrameSize& size : benchmarkSizes()) {
        // Keep the 4K runs short: a frame there takes a good part of a second on a busy llvmpipe.
        const int pixels = size.width * size.height;
        const int rounds = pixels <= 640 * 360 ? 40 : pixels <= 1280 * 720 ? 24 : pixels <= 1920 * 1080 ? 14 : 6;
        const int cpuIterations = isLargest(size) ? 20 : 60;
        benchmark::RegisterBenchmark(("FrameSweep/" + size.label()).c_str(), frameSweep, size)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(rounds);
        for (const std::string& subject : cpuSubjects) {
            benchmark::RegisterBenchmark(("PluginCpu/" + subject + "/" + size.label()).c_str(), cpuTime, size, subject)
                ->Unit(benchmark::kMicrosecond)
                ->UseManualTime()
                ->Iterations(cpuIterations);
        }
        for (const std::string& subject : cpuSubjects) {
            benchmark::RegisterBenchmark(("SteadyFrame/" + subject + "/" + size.label()).c_str(), steadyFrameResources,
                                         size, subject)
                ->Unit(benchmark::kMicrosecond)
                ->Iterations(kSteadyFrames);
        }
    }
    const FrameSize showSize{1280, 720};
    for (ProgramRequest path : {ProgramRequest::Single, ProgramRequest::Specialised}) {
        benchmark::RegisterBenchmark(
            ("StageSwitches/" + std::string(programRequestName(path)) + "/" + showSize.label()).c_str(), stageSwitches,
            showSize, path)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(4);
    }
    for (const FrameSize& size : {FrameSize{1280, 720}, FrameSize{1920, 1080}}) {
        benchmark::RegisterBenchmark(("Sustained/" + size.label()).c_str(), sustained, size)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(1);
    }
    for (ProgramRequest path : {ProgramRequest::Single, ProgramRequest::Specialised}) {
        const std::string suffix = std::string("/") + programRequestName(path);
        benchmark::RegisterBenchmark(("Lifecycle/FF_INSTANTIATEGL" + suffix).c_str(), instantiateGl, path)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(20);
        benchmark::RegisterBenchmark(("Lifecycle/FirstFrame" + suffix).c_str(), firstFrame, path)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(10);
    }
    benchmark::RegisterBenchmark("Lifecycle/FF_DEINSTANTIATEGL", deinstantiateGl)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(20);
}

}  // namespace fractalume::bench
