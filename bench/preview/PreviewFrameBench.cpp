// fractalume_preview_bench: what the preview window adds to a frame of the effect. Both
// benchmarks render the same frames at 1280x720 through EffectFrameLoop, the loop render and
// preview share, and wait for GL to finish each one:
//   EffectFrame   the frame alone, into the host framebuffer (what render asks of GL per frame,
//                 before its readback);
//   PreviewFrame  the same, then what the window adds: the picture scaled into the window, the
//                 panel built and drawn, and the swap.
// The window's own cost is the difference; it is printed as a share of the effect's frame.
// Needs an X display (scripts/run-bench gives it Xvfb); the window is shown, as a person sees it.
//
//   fractalume_preview_bench [--plugin=PATH] [Google Benchmark flags]
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/Framebuffer.h"
#include "host/GlApi.h"
#include "host/TestCard.h"
#include "tools/fractalume/EffectFrameLoop.h"
#include "tools/fractalume/EffectPlugin.h"
#include "tools/fractalume/FramePixels.h"
#include "tools/fractalume/PictureFit.h"
#include "tools/fractalume/PreviewPanel.h"
#include "tools/fractalume/PreviewWindow.h"

using namespace fractalume::tool;

namespace {

constexpr FrameSize kSize{1280, 720};
// A look with every stage busy, as a person would leave it running.
const std::vector<std::pair<std::string, float>> kLook = {
    {"Lucy", 0.4f},      {"Hue", 0.1f},         {"Fly-Eye", 0.6f},     {"Dir Blur", 0.3f},    {"Blur Vibe", 0.2f},
    {"Cell Spin", 0.4f}, {"HBars Count", 0.5f}, {"HBars Level", 0.4f}, {"HBars Speed", 0.3f}, {"Trails", 0.6f}};

struct Rig {
    std::unique_ptr<PreviewWindow> window;
    std::unique_ptr<PreviewPanel> panel;
    std::optional<EffectPlugin> plugin;
    std::unique_ptr<EffectFrameLoop> loop;
    std::optional<fractalume::host::Framebuffer> target;
    std::vector<float> values;
    std::vector<std::string> displays;
};

Rig* rig = nullptr;
double effectSeconds = 0, previewSeconds = 0;

void setUp(const std::string& pluginPath) {
    rig = new Rig;
    PreviewWindowOptions options;
    options.title = "fractalume preview benchmark";
    options.size = kSize;
    rig->window = std::make_unique<PreviewWindow>(options);
    rig->panel = std::make_unique<PreviewPanel>(rig->window->handle(), fractalume::host::GlProfile::Compatibility);
    rig->plugin.emplace(EffectPlugin::load(pluginPath));
    rig->loop = std::make_unique<EffectFrameLoop>(*rig->plugin, kSize, 30.0);
    for (const auto& parameter : rig->plugin->parameters())
        rig->values.push_back(parameter.defaultValue);
    for (const auto& [name, value] : kLook) {
        const FFUInt32 index = rig->plugin->findParameter(name);
        rig->values[index] = value;
        rig->loop->setParameter(index, value);
    }
    rig->displays.resize(rig->values.size());
    rig->loop->uploadInput(framePixelsFromImage(fractalume::host::makeTestCard(kSize.width, kSize.height)));
    auto target = fractalume::host::Framebuffer::create(kSize.width, kSize.height);
    if (!target)
        throw std::runtime_error(target.error());
    rig->target.emplace(std::move(target).value());
}

void tearDown() {
    // GL objects before the context, the context (window) last.
    rig->target.reset();
    rig->loop.reset();
    rig->panel.reset();
    rig->window.reset();
    delete rig;
}

void effectFrame() {
    rig->loop->renderFrame(rig->target->name());
}

void windowPart() {
    rig->window->processEvents(0);
    presentFitted(*rig->target, rig->window->framebufferSize());
    for (const auto& parameter : rig->plugin->parameters())
        rig->displays[parameter.index] = rig->loop->instance().parameterDisplay(parameter.index).value_or("");
    PanelStatus status;
    status.inputName = "test card";
    status.inputSize = kSize;
    status.renderSize = kSize;
    status.frame = rig->loop->framesRendered();
    rig->panel->draw(rig->plugin->parameters(), rig->values, rig->displays, status);
    rig->window->swapBuffers();
}

void BM_EffectFrame(benchmark::State& state) {
    for (auto _ : state) {
        effectFrame();
        glFinish();
    }
}

void BM_PreviewFrame(benchmark::State& state) {
    for (auto _ : state) {
        effectFrame();
        windowPart();
        glFinish();
    }
}

// Reads the mean real time per iteration of each benchmark as it is reported.
class ShareReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations == 0)
                continue;
            const double seconds = run.GetAdjustedRealTime() / 1e3;  // reported in milliseconds
            if (run.benchmark_name().find("EffectFrame") != std::string::npos)
                effectSeconds = seconds;
            if (run.benchmark_name().find("PreviewFrame") != std::string::npos)
                previewSeconds = seconds;
        }
    }
};

std::string takePluginOption(int& argc, char** argv) {
    std::string path = FRACTALUME_PLUGIN;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--plugin=", 9) == 0) {
            path = argv[i] + 9;
            for (int j = i; j + 1 < argc; ++j)
                argv[j] = argv[j + 1];
            --argc;
            break;
        }
    return path;
}

}  // namespace

BENCHMARK(BM_EffectFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_PreviewFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

int main(int argc, char** argv) {
    const std::string pluginPath = takePluginOption(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    try {
        setUp(pluginPath);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "fractalume_preview_bench: %s\n", error.what());
        return 1;
    }
    benchmark::AddCustomContext("gl_renderer", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    ShareReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    tearDown();
    if (effectSeconds > 0 && previewSeconds > 0)
        std::printf("window's own cost at %dx%d: %.2f ms per frame, %.1f %% of the effect's %.2f ms frame\n",
                    kSize.width, kSize.height, (previewSeconds - effectSeconds) * 1e3,
                    100.0 * (previewSeconds - effectSeconds) / effectSeconds, effectSeconds * 1e3);
    benchmark::Shutdown();
    return 0;
}
