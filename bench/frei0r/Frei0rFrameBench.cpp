// The frei0r module's frame time, and where it goes. For each size it loads the module as a
// frei0r host does and times f0r_update over the test card with the given values (the median
// frame after a warm-up), then times the parts of the same frame apart, on a render thread of
// its own with the same code: the hand-over between threads (an empty piece of work), the
// upload, the effect's FF_PROCESSOPENGL and the readback, each up to glFinish. One line a size:
//   WxH module=MS handover=MS upload=MS effect=MS readback=MS
// bench/frei0r-throughput runs it beside `fractalume render` and reports the ratios.
//   fractalume_frei0r_bench MODULE PLUGIN FRAMES WxH... [-- INDEX=VALUE...]
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

extern "C" {
#include <frei0r.h>
}

#include "frei0r/FrameTransfer.h"
#include "frei0r/RenderThread.h"
#include "frei0r/WrappedEffect.h"
#include "host/Framebuffer.h"
#include "host/TestCard.h"
#include "host/Texture.h"

namespace {

using Clock = std::chrono::steady_clock;
using Values = std::vector<std::pair<int, double>>;

// Frames run before timing starts, in the module's loop and in the loop over its parts alike, so
// FRAMES=100 renders 105 and keeps 100 times.
constexpr int kWarmUpFrames = 5;

double milliseconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Takes a copy, so sorting leaves the caller's samples in order. An even count gives the upper of
// the two middle values: four samples give the third smallest. No samples give 0.
double median(std::vector<double> values) {
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "fractalume_frei0r_bench: %s\n", why.c_str());
    std::exit(1);
}

// The caller supplies the function type and nothing checks it against the module, so each
// signature here has to match the one in frei0r.h.
template <typename Function>
Function find(void* module, const char* name) {
    auto function = reinterpret_cast<Function>(dlsym(module, name));
    if (function == nullptr)
        fail(std::string("the module exports no ") + name);
    return function;
}

// Drives one instance through the whole frei0r life cycle, construct to destruct. Only f0r_update
// is inside the timed interval, so the test card, the output buffer and the parameters cost
// nothing in the figure.
double moduleFrameMs(void* module, int width, int height, int frames, const Values& values) {
    auto construct = find<f0r_instance_t (*)(unsigned, unsigned)>(module, "f0r_construct");
    auto destruct = find<void (*)(f0r_instance_t)>(module, "f0r_destruct");
    auto setParam = find<void (*)(f0r_instance_t, f0r_param_t, int)>(module, "f0r_set_param_value");
    auto update = find<void (*)(f0r_instance_t, double, const uint32_t*, uint32_t*)>(module, "f0r_update");
    f0r_instance_t instance = construct(static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (instance == nullptr)
        fail("f0r_construct refused " + std::to_string(width) + "x" + std::to_string(height));
    // frei0r passes a parameter by address, and a number is a double, which is why Values holds
    // doubles.
    for (auto [index, value] : values)
        setParam(instance, &value, index);
    const auto card = fractalume::host::makeTestCard(width, height);
    std::vector<uint32_t> output(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    std::vector<double> times;
    for (int frame = 0; frame < kWarmUpFrames + frames; ++frame) {
        const auto started = Clock::now();
        // The time is in seconds at 30 frames a second and runs on through the warm-up, so the
        // first timed frame, number 5, is at 5 / 30.0, about 0.167 s.
        update(instance, frame / 30.0, reinterpret_cast<const uint32_t*>(card.data()), output.data());
        if (frame >= kWarmUpFrames)
            times.push_back(milliseconds(started, Clock::now()));
    }
    destruct(instance);
    return median(times);
}

struct Parts {
    double handover = 0, upload = 0, effect = 0, readback = 0;
};

// Times the three GL parts in one piece of work on the render thread, then the hand-over from the
// calling thread. The work captures locals by reference and they are read straight after run, so
// this relies on run returning only when the work is done.
Parts partsMs(fractalume::frei0r::RenderThread& thread, const fractalume::frei0r::WrappedEffect& effect, int width,
              int height, int frames, const Values& values) {
    using namespace fractalume;
    std::vector<double> handover, upload, process, readback;
    const auto card = host::makeTestCard(width, height);
    std::vector<uint32_t> output(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    std::string error;
    thread.run([&] {
        // Made inside the work, so that these objects are both created and destroyed on the render
        // thread.
        auto input = host::Texture::create(width, height, host::PixelFormat::RGBA8);
        auto target = host::Framebuffer::create(width, height);
        auto instance = effect.plugin().instantiate(host::PixelRect{0, 0, width, height});
        if (!input || !target || !instance) {
            // Carried out in a string, so that fail ends the program from the calling thread and
            // not from within the work.
            error = "cannot make the GL objects or the instance";
            return;
        }
        frei0r::FrameTransfer transfer(width, height);
        for (auto [index, value] : values)
            instance->setParameter(static_cast<FFUInt32>(index), static_cast<float>(value));
        for (int frame = 0; frame < kWarmUpFrames + frames; ++frame) {
            const auto t0 = Clock::now();
            transfer.upload(reinterpret_cast<const uint32_t*>(card.data()), *input);
            // GL may queue commands and return early; without this wait the upload's work could be
            // counted in the effect's time. The one after processFrame does the same for the
            // readback.
            glFinish();
            const auto t1 = Clock::now();
            instance->processFrame(*input, *target);
            glFinish();
            const auto t2 = Clock::now();
            transfer.readBack(*target, output.data());
            const auto t3 = Clock::now();
            if (frame >= kWarmUpFrames) {
                upload.push_back(milliseconds(t0, t1));
                process.push_back(milliseconds(t1, t2));
                readback.push_back(milliseconds(t2, t3));
            }
        }
        // Leaves the default framebuffer bound before target goes out of scope, ready for the next
        // size's work on the same thread.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    });
    if (!error.empty())
        fail(error);
    // Every sample is kept here, the first ones included; the median keeps a few slow ones from
    // moving the figure.
    for (int i = 0; i < kWarmUpFrames + frames; ++i) {
        const auto started = Clock::now();
        thread.run([] {});
        handover.push_back(milliseconds(started, Clock::now()));
    }
    return Parts{median(handover), median(upload), median(process), median(readback)};
}

}  // namespace

// Sets up once, then measures the sizes one after another with the same module, render thread and
// effect. Any failure goes through fail, which ends the program with status 1.
int main(int argc, char** argv) {
    if (argc < 5)
        fail("usage: fractalume_frei0r_bench MODULE PLUGIN FRAMES WxH... [-- INDEX=VALUE...]");
    const std::string modulePath = argv[1], pluginPath = argv[2];
    const int frames = std::atoi(argv[3]);
    std::vector<std::pair<int, int>> sizes;
    Values values;
    bool inValues = false;
    // Before "--" an argument is a size, after it a parameter: "640x360" gives a = 640 and b =
    // 360, "3=0.5" gives a = 3 and b = 0.5. Both forms share b, so the height is read as a double
    // and cut to an int.
    for (int i = 4; i < argc; ++i) {
        const std::string argument = argv[i];
        int a = 0;
        double b = 0;
        if (argument == "--")
            inValues = true;
        else if (inValues && std::sscanf(argument.c_str(), "%d=%lf", &a, &b) == 2)
            values.emplace_back(a, b);
        else if (!inValues && std::sscanf(argument.c_str(), "%dx%lf", &a, &b) == 2)
            sizes.emplace_back(a, static_cast<int>(b));
        else
            fail("cannot read '" + argument + "'");
    }

    // RTLD_NOW resolves the module's functions at load, so a missing one fails here and not in a
    // timed frame. RTLD_LOCAL keeps its symbols from serving libraries loaded later.
    void* module = dlopen(modulePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr)
        fail(dlerror());
    if (find<int (*)()>(module, "f0r_init")() != 1)
        fail("f0r_init failed");
    auto thread = fractalume::frei0r::RenderThread::start();
    if (!thread)
        fail(thread.error());
    // Declared after thread, so it is destroyed before it when main returns.
    auto effect = fractalume::frei0r::WrappedEffect::open(pluginPath, "fractalume");
    if (!effect)
        fail(effect.error());

    for (auto [width, height] : sizes) {
        const double moduleMs = moduleFrameMs(module, width, height, frames, values);
        const Parts parts = partsMs(**thread, *effect, width, height, frames, values);
        // The parts need not add up to the module's figure: each is a median of its own, taken
        // from a separate run with another instance.
        std::printf("%dx%d module=%.3f handover=%.3f upload=%.3f effect=%.3f readback=%.3f\n", width, height, moduleMs,
                    parts.handover, parts.upload, parts.effect, parts.readback);
        std::fflush(stdout);
    }
    // Pairs with f0r_init, and comes after the loop because moduleFrameMs has destructed each
    // instance by then.
    find<void (*)()>(module, "f0r_deinit")();
    return 0;
}
