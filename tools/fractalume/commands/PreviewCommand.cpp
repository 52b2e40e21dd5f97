// fractalume preview: the effect live in a window, with a slider per parameter. Frames go
// through the same running effect as render's (RunningEffect: one instance, the host framebuffer, the
// input upload, time = frame / 30), so a still saved here is what render writes for the same
// values and frame count. The input is read on a thread of its own (LiveInput).
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "host/Framebuffer.h"
#include "host/GlApi.h"
#include "host/PluginDescription.h"
#include "host/PngWriter.h"
#include "host/PrivateXServer.h"
#include "host/TestCard.h"
#include "host/TextureTransfer.h"
#include "tools/fractalume/cli/CommandError.h"
#include "tools/fractalume/cli/CommandVoice.h"
#include "tools/fractalume/commands/Commands.h"
#include "tools/fractalume/context/SizeLimits.h"
#include "tools/fractalume/effect/EffectPlugin.h"
#include "tools/fractalume/effect/PluginLocation.h"
#include "tools/fractalume/effect/Preset.h"
#include "tools/fractalume/effect/RunningEffect.h"
#include "tools/fractalume/frames/FrameSource.h"
#include "tools/fractalume/preview/FrameRateMeter.h"
#include "tools/fractalume/preview/LiveInput.h"
#include "tools/fractalume/preview/PictureFit.h"
#include "tools/fractalume/preview/PreviewPanel.h"
#include "tools/fractalume/preview/PreviewWindow.h"
#include "tools/fractalume/system/BoundedQueue.h"
#include "tools/fractalume/system/Interrupt.h"

namespace fractalume::tool {
namespace {

// The window redraws at most this often where the display does not pace the swaps.
constexpr double kDisplayFps = 60.0;
constexpr FrameSize kDefaultWindowSize{1280, 720};

// A window of the picture's shape: a small picture doubled while it fits in 1280x720, a large one
// shrunk to fit.
FrameSize windowSizeFor(FrameSize renderSize) {
    if (renderSize.width > kDefaultWindowSize.width || renderSize.height > kDefaultWindowSize.height) {
        const host::PixelRect fitted = fitInside(renderSize, kDefaultWindowSize);
        return FrameSize{fitted.width, fitted.height};
    }
    FrameSize size = renderSize;
    while (size.width * 2 <= kDefaultWindowSize.width && size.height * 2 <= kDefaultWindowSize.height) {
        size.width *= 2;
        size.height *= 2;
    }
    return size;
}

// "stem.ext", or "stem-2.ext", "stem-3.ext", ...: the first name neither on disk nor taken before,
// as a full path in the working folder, so that the line announcing the file says where it is.
std::string freeName(const std::string& stem, const std::string& extension, std::set<std::string>& taken) {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error);
    for (int n = 1;; ++n) {
        std::string name = (folder / (stem + (n == 1 ? "" : "-" + std::to_string(n)) + extension)).string();
        if (!taken.count(name) && !std::filesystem::exists(name)) {
            taken.insert(name);
            return name;
        }
    }
}

// The private X server of --offscreen on a machine without a display; none otherwise.
std::optional<host::PrivateXServer> displayFor(const PreviewOptions& options) {
    const char* display = std::getenv("DISPLAY");
    if (display && *display)
        return std::nullopt;
    if (!options.offscreen)
        throw CommandError(
            "the preview needs a display and $DISPLAY is not set; 'fractalume render' and "
            "'fractalume sheet' work without one");
    auto server = host::PrivateXServer::start();
    if (!server)
        throw CommandError(server.error());
    setenv("DISPLAY", server->displayName().c_str(), 1);
    return std::move(server).value();
}

// Ctrl-C and SIGTERM reach only this watcher's thread, whose handler raises the flag the
// window's loop looks at every frame. Every other thread, the GL driver's included, is started
// after it with the signals blocked: landing on the window's thread, a signal would interrupt a
// read from the X connection, and Xlib takes that for a lost server and ends the process.
class InterruptWatch {
public:
    InterruptWatch() {
        installInterruptHandlers();
        blockInterruptSignals();
        watcher_ = std::thread([this] {
            sigset_t signals;
            sigemptyset(&signals);
            sigaddset(&signals, SIGINT);
            sigaddset(&signals, SIGTERM);
            pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
            while (!stopping_)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        });
    }
    ~InterruptWatch() {
        stopping_ = true;
        watcher_.join();
    }

private:
    std::atomic<bool> stopping_{false};
    std::thread watcher_;
};

// Encodes and writes the stills on one thread of its own, in the order they were asked for, so
// that saving never holds up a frame and many saves never pile up threads. A file's name
// appears only once the file is whole.
class StillWriters {
public:
    StillWriters() {
        writer_ = std::thread([this] {
            blockInterruptSignals();
            while (auto still = queue_.pop())
                save(*still);
        });
    }
    ~StillWriters() {
        queue_.close();
        writer_.join();
    }
    void write(host::Image picture, std::string name, int frame) {
        queue_.push(Still{std::move(picture), std::move(name), frame});
    }

private:
    struct Still {
        host::Image picture;
        std::string name;
        int frame = 0;
    };
    static void save(const Still& still) {
        const std::string& name = still.name;
        try {
            const auto saved = host::writePngFile(host::rowsOf(still.picture), name);
            if (!saved)
                throw CommandError(saved.error());
            std::printf("saved %s (frame %d)\n", name.c_str(), still.frame);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "%s: cannot save '%s': %s\n", commandName().c_str(), name.c_str(), error.what());
        }
        std::fflush(stdout);
    }

    // A few stills may wait while one is encoded; beyond that a save waits for room.
    BoundedQueue<Still> queue_{8};
    std::thread writer_;
};

}  // namespace

int runPreview(const PreviewOptions& options) {
    if (options.monitor && *options.monitor < 0)
        throw usageError("--monitor must be 0 or more");
    const host::GlProfile profile = options.profile;
    const std::optional<host::PrivateXServer> privateDisplay = displayFor(options);

    const EffectPlugin plugin = EffectPlugin::load(resolvePluginPath(options.plugin));
    plugin.requireEffect();
    const std::vector<ResolvedSetting> settings = resolveSettings(plugin, options.preset, options.settings);

    const InterruptWatch interruptWatch;
    // Decoding starts now, so a bad input fails before a window opens. The test card is drawn at
    // the output's size (1280x720 unless asked otherwise, as render draws it); any other input
    // keeps its own size unless --size asks.
    const std::optional<FrameSize> inputSize =
        options.followWindow && options.input.empty() ? std::optional<FrameSize>(kDefaultWindowSize) : options.size;
    LiveInput input(options.input, inputSize, options.fit);
    // The output takes the input's size, as render's does, and is shown fitted into the window.
    const FrameSize outputSize = options.size.value_or(input.size());
    if (!options.followWindow)
        warnOfFramesOfAnotherSize(input.firstFrameOfAnotherSize(), input.size(), outputSize, options.fit);
    const FrameSize windowSize = options.followWindow ? kDefaultWindowSize : windowSizeFor(outputSize);

    PreviewWindowOptions windowOptions;
    std::string pluginName = host::textBeforeNul(plugin.host().identity().name);
    pluginName.erase(pluginName.find_last_not_of(' ') + 1);
    windowOptions.title = "fractalume preview: " + pluginName;
    windowOptions.size = windowSize;
    windowOptions.profile = profile;
    windowOptions.visible = !options.offscreen;
    windowOptions.fullScreen = options.fullScreen;
    windowOptions.monitor = options.monitor;
    PreviewWindow window(windowOptions);
    PreviewPanel panel(window.handle(), profile);

    // Following the window, a resize is a host's resize: the plugin sees the new viewport.
    const auto renderSizeNow = [&] { return options.followWindow ? window.framebufferSize() : outputSize; };
    FrameSize renderSize = renderSizeNow();
    requireRenderableSizeHere(renderSize);

    std::vector<float> values;
    for (const auto& parameter : plugin.parameters())
        values.push_back(parameter.defaultValue);
    for (const auto& setting : settings)
        values[setting.index] = setting.value;
    RunningEffect effect(plugin, renderSize, kEffectFramesPerSecond, options.fit);
    for (const auto& parameter : plugin.parameters())
        if (takesNumber(parameter))
            effect.setParameter(parameter.index, values[parameter.index]);
    for (const auto& setting : settings)
        plugin.warnIfOutOfRange(setting.index, setting.value, setting.source,
                                effect.instance().getParameter(setting.index));
    const auto makeTarget = [](FrameSize size) {
        auto target = host::Framebuffer::create(size.width, size.height);
        if (!target)
            throw CommandError("cannot make a render target: " + target.error());
        return std::move(target).value();
    };
    host::Framebuffer target = makeTarget(renderSize);

    std::set<std::string> takenNames;
    StillWriters writers;
    bool paused = false;
    // A pause asked for takes effect after the frame under way, so that a frame drawn straight
    // into the window can still be kept in the target for the redraws while paused.
    bool pausing = false;
    bool stepOnce = false;
    // Each 's' is one file, even when two arrive within one frame.
    int savesRequested = 0;
    bool announced = false;
    FrameRateMeter effectRate;
    auto lastFrameStart = std::chrono::steady_clock::now();
    std::vector<std::string> displays(values.size());

    while (!window.shouldClose()) {
        if (interruptRequested())
            break;
        const auto frameStart = std::chrono::steady_clock::now();
        const double sinceLast = std::chrono::duration<double>(frameStart - lastFrameStart).count();
        window.processEvents(std::max(0.0, 1.0 / kDisplayFps - sinceLast));
        lastFrameStart = std::chrono::steady_clock::now();

        for (const KeyPress& key : window.takeKeys()) {
            // Escape first leaves a field being edited, as the panel's own key for that.
            if (key.special == SpecialKey::Escape && !panel.wantsKeyboard())
                window.close();
            if (key.special == SpecialKey::Tab)
                panel.toggleVisible();
            if (key.special != SpecialKey::None || panel.wantsKeyboard())
                continue;
            switch (key.character) {
            case ' ':
                if (paused)
                    paused = false;
                else
                    pausing = true;
                break;
            case '.':
                if (paused)
                    stepOnce = true;
                else
                    pausing = true;
                break;
            case 's':
                ++savesRequested;
                break;
            case 'p': {
                // A preset that cannot be written costs the person one line, never the session.
                const std::string name = freeName("fractalume-preset", ".json", takenNames);
                try {
                    writePreset(name, plugin, values);
                    std::printf("saved preset %s\n", name.c_str());
                } catch (const std::exception& error) {
                    takenNames.erase(name);
                    std::fprintf(stderr, "%s: %s\n", commandName().c_str(), error.what());
                }
                std::fflush(stdout);
                break;
            }
            case 'r':
                effect.restart(values);
                break;
            case 'f':
                window.toggleFullScreen();
                break;
            default:
                break;
            }
        }
        if (const std::string failure = input.failure(); !failure.empty())
            throw CommandError(failure);
        if (auto frame = input.takeNewFrame())
            effect.uploadInput(*frame);

        const FrameSize windowPixels = window.framebufferSize();
        bool drewIntoWindow = false;
        if ((!paused || stepOnce) && !effect.input().empty()) {
            stepOnce = false;
            // A host's resize: the plugin sees the new viewport and its trails start again.
            const FrameSize wanted = renderSizeNow();
            if (wanted.width > 0 && wanted.height > 0 &&
                (wanted.width != renderSize.width || wanted.height != renderSize.height)) {
                requireRenderableSizeHere(wanted);
                renderSize = wanted;
                target = makeTarget(renderSize);
                effect.resize(renderSize);
                // The test card is drawn for the output's size, as render draws it.
                if (options.input.empty())
                    effect.uploadInput(framePixelsFromImage(host::makeTestCard(renderSize.width, renderSize.height)));
            }
            // At the window's own size the frame goes straight into it: no copy to pay for.
            drewIntoWindow = renderSize.width == windowPixels.width && renderSize.height == windowPixels.height;
            effect.renderFrame(drewIntoWindow ? 0 : target.name());
            if (pausing)
                paused = true, pausing = false;
            if (drewIntoWindow && paused)
                copyWindowInto(target);
        }
        if (savesRequested > 0 && effect.framesRendered() > 0) {
            const host::Image picture =
                drewIntoWindow ? host::readPixels(0, host::PixelRect{0, 0, renderSize.width, renderSize.height})
                               : host::readFramebuffer(target);
            for (; savesRequested > 0; --savesRequested)
                writers.write(
                    picture,
                    freeName("fractalume-frame-" + std::to_string(effect.framesRendered()), ".png", takenNames),
                    effect.framesRendered());
        }
        if (!drewIntoWindow)
            presentFitted(target, windowPixels);
        for (const auto& parameter : plugin.parameters())
            displays[parameter.index] = effect.instance().parameterDisplay(parameter.index).value_or("");
        PanelStatus status;
        effectRate.record(effect.framesRendered(), std::chrono::steady_clock::now());
        status.effectFramesPerSecond = effectRate.perSecond();
        status.pluginMilliseconds = effect.lastProcessSeconds() * 1000.0;
        status.inputName = input.name();
        status.inputSize = input.size();
        status.inputWaiting = input.waiting();
        status.renderSize = renderSize;
        status.frame = effect.framesRendered();
        status.paused = paused;
        const PanelRequests requests = panel.draw(plugin.parameters(), values, displays, status);
        for (const auto& [index, value] : requests.changedValues) {
            values[index] = value;
            effect.setParameter(index, value);
        }
        if (requests.togglePause && paused)
            paused = false;
        else if (requests.togglePause || (requests.step && !paused))
            pausing = true;
        else if (requests.step)
            stepOnce = true;
        window.swapBuffers();

        if (!announced && effect.framesRendered() > 0) {
            announced = true;
            std::printf("preview of %s: input %s %dx%d, output %dx%d%s; Esc quits\n", pluginName.c_str(),
                        input.name().c_str(), input.size().width, input.size().height, renderSize.width,
                        renderSize.height,
                        privateDisplay ? (", offscreen on " + privateDisplay->displayName()).c_str() : "");
            std::fflush(stdout);
        }
    }
    return interruptRequested() ? kExitInterrupted : kExitOk;
}

}  // namespace fractalume::tool
