// fractalume_preview_bench: what the preview window adds to a frame of the effect. Frames at
// 1280x720 go through RunningEffect, the running effect render and preview share, waiting for GL to
// finish each one, in pairs:
//   effect   the frame alone, into the host framebuffer (what render asks of GL per frame,
//            before its readback);
//   preview  the same frame as the window shows it (straight into the window at its own size,
//            else scaled into it), then the panel built and drawn, and the swap.
// The window's own cost is the difference, printed as a share of the effect's frame (the mean of
// the last run when there are repetitions).
// Needs an X display (scripts/run-bench gives it Xvfb); the window is shown, as a person sees it.
//
//   fractalume_preview_bench [--plugin=PATH] [Google Benchmark flags]
#include <benchmark/benchmark.h>

#include <chrono>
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
#include "tools/fractalume/effect/EffectPlugin.h"
#include "tools/fractalume/effect/RunningEffect.h"
#include "tools/fractalume/frames/FramePixels.h"
#include "tools/fractalume/preview/PictureFit.h"
#include "tools/fractalume/preview/PreviewPanel.h"
#include "tools/fractalume/preview/PreviewWindow.h"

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
    std::unique_ptr<RunningEffect> effect;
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
    rig->effect = std::make_unique<RunningEffect>(*rig->plugin, kSize, 30.0);
    for (const auto& parameter : rig->plugin->parameters())
        rig->values.push_back(parameter.defaultValue);
    for (const auto& [name, value] : kLook) {
        const FFUInt32 index = rig->plugin->findParameter(name);
        rig->values[index] = value;
        rig->effect->setParameter(index, value);
    }
    rig->displays.resize(rig->values.size());
    rig->effect->uploadInput(framePixelsFromImage(fractalume::host::makeTestCard(kSize.width, kSize.height)));
    auto target = fractalume::host::Framebuffer::create(kSize.width, kSize.height);
    if (!target)
        throw std::runtime_error(target.error());
    rig->target.emplace(std::move(target).value());
}

void tearDown() {
    // GL objects before the context, the context (window) last.
    rig->target.reset();
    rig->effect.reset();
    rig->panel.reset();
    rig->window.reset();
    delete rig;
}

void effectFrame() {
    rig->effect->renderFrame(rig->target->name());
}

// A frame as the preview shows it: straight into the window when the window is the frame's size
// (as here), else into the target and scaled into the window; then the panel and the swap.
void previewFrame() {
    rig->window->processEvents(0);
    const FrameSize window = rig->window->framebufferSize();
    const bool straightIn = window.width == kSize.width && window.height == kSize.height;
    rig->effect->renderFrame(straightIn ? 0 : rig->target->name());
    if (!straightIn)
        presentFitted(*rig->target, window);
    for (const auto& parameter : rig->plugin->parameters())
        rig->displays[parameter.index] = rig->effect->instance().parameterDisplay(parameter.index).value_or("");
    PanelStatus status;
    status.inputName = "test card";
    status.inputSize = kSize;
    status.renderSize = kSize;
    status.frame = rig->effect->framesRendered();
    rig->panel->draw(rig->plugin->parameters(), rig->values, rig->displays, status);
    rig->window->swapBuffers();
}

// Frames alternate between the two kinds, so that both see the same load on a shared machine.
void BM_PreviewWindowCost(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    double effect = 0, preview = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        effectFrame();
        glFinish();
        const auto effectDone = Clock::now();
        previewFrame();
        glFinish();
        const auto previewDone = Clock::now();
        effect += std::chrono::duration<double>(effectDone - start).count();
        preview += std::chrono::duration<double>(previewDone - effectDone).count();
    }
    const double frames = static_cast<double>(state.iterations());
    effectSeconds = effect / frames;
    previewSeconds = preview / frames;
    state.counters["effect_ms"] = effectSeconds * 1e3;
    state.counters["preview_ms"] = previewSeconds * 1e3;
    state.counters["window_share_pct"] = 100.0 * (previewSeconds - effectSeconds) / effectSeconds;
}

}  // namespace

BENCHMARK(BM_PreviewWindowCost)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(4.0);

namespace {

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
    benchmark::RunSpecifiedBenchmarks();
    tearDown();
    if (effectSeconds > 0 && previewSeconds > 0)
        std::printf("window's own cost at %dx%d: %.2f ms per frame, %.1f %% of the effect's %.2f ms frame\n",
                    kSize.width, kSize.height, (previewSeconds - effectSeconds) * 1e3,
                    100.0 * (previewSeconds - effectSeconds) / effectSeconds, effectSeconds * 1e3);
    benchmark::Shutdown();
    return 0;
}
