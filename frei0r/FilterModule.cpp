#include "frei0r/FilterModule.h"

#include <pthread.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "frei0r/CallingHost.h"
#include "frei0r/EffectRenderer.h"
#include "frei0r/PluginLocation.h"
#include "frei0r/RenderThread.h"

// The C++ ABI's own registration of a handler that belongs to one library.
// NOLINTBEGIN(bugprone-reserved-identifier)
extern "C" int __cxa_atexit(void (*function)(void*), void* argument, void* library);
extern "C" void* __dso_handle;
// NOLINTEND(bugprone-reserved-identifier)

namespace fractalume::frei0r {

struct FilterInstance {
    int width = 0;
    int height = 0;
    CallingHost host = CallingHost::Other;
    mutable std::mutex valuesMutex;
    std::vector<double> values;
    // The host's time of the last frame drawn; with the module lock.
    double lastTime = 0.0;
    bool drawnOnce = false;
    // Touched on the render thread only; empty once the module has ended at process exit. The
    // effect stays loaded for as long as its renderer lives.
    std::unique_ptr<EffectRenderer> renderer;
    std::shared_ptr<const WrappedEffect> effect;
    bool failureReported = false;
};

namespace {

struct ModuleState {
    std::string name;
    std::shared_ptr<const WrappedEffect> effect;
    std::string effectError;
    // Shared with the calls in flight, so that none holds the module lock while it waits for its
    // frame: a frame never keeps another instance from being made or destroyed.
    std::shared_ptr<RenderThread> renderThread;
    std::string renderThreadError;
    std::set<FilterInstance*> instances;
    // Set at process exit: the GL side is gone and no instance can be made any more.
    bool ended = false;
    bool warnedOfFrameThreads = false;
};

std::mutex moduleLock;
ModuleState* state = nullptr;
int initCount = 0;
// Whether this process ever had a render thread, and so Mesa's threads and state with it.
bool glStarted = false;
// Set in a child forked after that: no plugin call and no GL any more.
bool forkedAfterGl = false;
// What such a child keeps and never destroys.
std::vector<std::shared_ptr<const void>>* leftWithTheParent = nullptr;

const char* const kForkedAway =
    "this process is a fork of one that drew with the module, and its GL context and render thread stay "
    "with the parent; make instances in the parent, or fork before the first instance";

// The texts of the first description, kept for the module's life: hosts hold on to the
// pointers f0r_get_plugin_info gave them.
FilterDescription& publishedDescription() {
    static FilterDescription description;
    return description;
}
bool descriptionPublished = false;

const std::string& moduleName() {
    static const std::string name = loadedModuleFile().name();
    return name;
}

void report(const std::string& line) {
    std::fprintf(stderr, "frei0r %s: %s\n", moduleName().c_str(), line.c_str());
}

void logFromPlugin(const char* message) {
    if (message != nullptr)
        std::fprintf(stderr, "frei0r %s: the FFGL plugin says: %s\n", moduleName().c_str(), message);
}

// A host that unloads the module without f0r_deinit leaves the plugin loaded (the module's state
// holds it) with a log function in code that is gone: take it back.
void forgetLogAtUnload(void*) {
    std::unique_lock lock(moduleLock, std::try_to_lock);
    if (lock.owns_lock() && state && state->effect)
        state->effect->plugin().library().setLogCallback(nullptr);
}

// Needs the module lock.
void ensureState() {
    if (state)
        return;
    state = new ModuleState;
    state->name = moduleName();
    auto path =
        forkedAfterGl ? host::Expected<std::string>(host::Error{kForkedAway}) : locatePlugin(loadedModuleFile());
    if (path) {
        auto effect = WrappedEffect::open(*path, state->name);
        if (effect) {
            effect->routeLogTo(logFromPlugin);
            state->effect = std::make_shared<const WrappedEffect>(std::move(effect).value());
            static const bool registered = __cxa_atexit(forgetLogAtUnload, nullptr, &__dso_handle) == 0;
            (void)registered;
        } else {
            state->effectError = effect.error();
        }
    } else {
        state->effectError = path.error();
    }
    if (!descriptionPublished) {
        publishedDescription() =
            state->effect ? state->effect->description() : descriptionWithoutPlugin(state->name, state->effectError);
        descriptionPublished = true;
    }
}

// Ends the GL side: every instance's renderer on the render thread, then the thread and its
// context, then the plugin (each as soon as no call in flight holds it). Needs the module lock.
void endGlSide() {
    if (state->renderThread) {
        state->renderThread->run([] {
            for (FilterInstance* instance : state->instances) {
                instance->renderer.reset();
                instance->effect.reset();
            }
        });
        state->renderThread.reset();
    }
    state->effect.reset();
}

// A host may end without f0r_deinit. The GL side is ended before the plugin's own static objects
// and Mesa's are destroyed: this is registered after both were made, and exit runs its handlers
// in the reverse order. The instances themselves stay, so a call from a host thread that is still
// running finds its instance and draws nothing.
void endAtExit(void*) {
    // A thread stopped while it holds the lock (exit from a signal handler) must not hold the
    // exit up: the lock is tried for two seconds. (Tried in steps: ThreadSanitizer does not see
    // the timed lock of std::timed_mutex.)
    std::unique_lock lock(moduleLock, std::defer_lock);
    for (int attempt = 0; attempt < 200 && !lock.try_lock(); ++attempt)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!lock.owns_lock() || !state || state->ended)
        return;
    endGlSide();
    state->ended = true;
}

// Needs the module lock.
bool ensureRenderThread() {
    if (state->renderThread)
        return true;
    if (!state->renderThreadError.empty())
        return false;
    auto started = RenderThread::start();
    if (!started) {
        state->renderThreadError = started.error();
        return false;
    }
    state->renderThread = std::move(started).value();
    glStarted = true;
    // Tied to this module, so that a host that unloads it without f0r_deinit runs it then, and
    // never after (sanitizer runtimes keep plain atexit handlers for the end of the process).
    __cxa_atexit(endAtExit, nullptr, &__dso_handle);
    return true;
}

// fork() copies only the calling thread. The handlers hold every lock of the module across it, so
// that none is copied held by a thread the child does not have; a child of a process that has
// started GL keeps the render thread's objects and the instances' GL objects untouched for good
// (destroying them would wait on that thread or call into a driver whose threads are gone), and
// its calls then refuse or pass frames through, and return.
void holdLocksForFork() {
    moduleLock.lock();
    if (state)
        for (FilterInstance* instance : state->instances)
            instance->valuesMutex.lock();
}

void releaseLocksAfterFork() {
    if (state)
        for (FilterInstance* instance : state->instances)
            instance->valuesMutex.unlock();
    moduleLock.unlock();
}

void leaveGlBehindInChild() {
    if (glStarted) {
        forkedAfterGl = true;
        if (leftWithTheParent == nullptr)
            leftWithTheParent = new std::vector<std::shared_ptr<const void>>;
        if (state) {
            // The plugin stays loaded for good; its log function must not outlive the module.
            if (state->effect)
                state->effect->plugin().library().setLogCallback(nullptr);
            leftWithTheParent->push_back(std::move(state->renderThread));
            leftWithTheParent->push_back(std::move(state->effect));
            for (FilterInstance* instance : state->instances) {
                leftWithTheParent->push_back(std::shared_ptr<const void>(std::move(instance->renderer)));
                leftWithTheParent->push_back(std::move(instance->effect));
            }
            state->effectError = kForkedAway;
        }
    }
    releaseLocksAfterFork();
}

// MLT with several frame threads makes one instance per thread, and each then draws only the
// frames its thread is given, so its clocks and trails skip the others. Seen as one instance
// drawing a time after another's last one, which itself came after this instance's last one. Once,
// with the module lock.
void noticeFrameThreads(FilterInstance* instance, double time) {
    if (instance->host == CallingHost::Mlt && instance->drawnOnce && !state->warnedOfFrameThreads) {
        for (const FilterInstance* other : state->instances) {
            const bool sameFilter = other != instance && other->host == CallingHost::Mlt && other->drawnOnce &&
                                    other->width == instance->width && other->height == instance->height;
            if (sameFilter && instance->lastTime < other->lastTime && other->lastTime < time) {
                state->warnedOfFrameThreads = true;
                report(
                    "MLT is drawing the filter on several frame threads, each with an instance of its own, so "
                    "each instance's clocks and trails see only some of the frames; render with one frame "
                    "thread (melt: real_time=-1 on the consumer; Kdenlive and Shotcut: parallel processing off)");
                break;
            }
        }
    }
    instance->lastTime = time;
    instance->drawnOnce = true;
}

}  // namespace

void initModule() {
    static const bool forkHandled = pthread_atfork(holdLocksForFork, releaseLocksAfterFork, leaveGlBehindInChild) == 0;
    (void)forkHandled;
    std::unique_lock lock(moduleLock);
    ++initCount;
    ensureState();
}

void deinitModule() {
    std::unique_lock lock(moduleLock);
    if (initCount > 0)
        --initCount;
    if (initCount > 0 || !state)
        return;
    // Instances the host left behind go with the module.
    endGlSide();
    for (FilterInstance* instance : state->instances)
        delete instance;
    delete state;
    state = nullptr;
}

const FilterDescription& moduleDescription() {
    {
        std::unique_lock lock(moduleLock);
        ensureState();
    }
    return publishedDescription();
}

FilterInstance* constructInstance(unsigned width, unsigned height, const void* caller) {
    const CallingHost host = callingHost(caller);
    if (const std::string refusal = sizeRefusal(host, moduleName(), width, height); !refusal.empty()) {
        report("cannot make an instance: " + refusal);
        return nullptr;
    }
    std::shared_ptr<RenderThread> renderThread;
    std::shared_ptr<const WrappedEffect> effect;
    {
        std::unique_lock lock(moduleLock);
        ensureState();
        if (state->ended)
            return nullptr;
        if (!state->effect) {
            report("cannot make an instance: " + state->effectError);
            return nullptr;
        }
        if (!ensureRenderThread()) {
            report("cannot make an instance: " + state->renderThreadError);
            return nullptr;
        }
        renderThread = state->renderThread;
        effect = state->effect;
    }
    auto instance = std::make_unique<FilterInstance>();
    instance->width = static_cast<int>(width);
    instance->height = static_cast<int>(height);
    instance->host = host;
    for (const FilterParameter& parameter : effect->description().parameters)
        instance->values.push_back(parameter.defaultValue);

    // Compiling the effect's programs can take a while; other instances' frames go on meanwhile.
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    std::string error = width == 0 || height == 0 ? "the frame size " + size + " is empty"
                                                  : "the frame size " + size + " is beyond what the GL context draws";
    if (width > 0 && height > 0 && width <= 65536 && height <= 65536) {
        renderThread->run([&] {
            auto renderer = EffectRenderer::create(*effect, renderThread->context(), static_cast<int>(width),
                                                   static_cast<int>(height));
            if (renderer) {
                instance->renderer = std::move(renderer).value();
                instance->effect = effect;
            } else {
                error = renderer.error();
            }
        });
    }
    if (!instance->renderer) {
        report("cannot make an instance: " + error);
        return nullptr;
    }
    std::unique_lock lock(moduleLock);
    if (!state || state->ended) {
        // The module ended meanwhile (the process is exiting).
        lock.unlock();
        renderThread->run([&] {
            instance->renderer.reset();
            instance->effect.reset();
        });
        return nullptr;
    }
    state->instances.insert(instance.get());
    return instance.release();
}

void destructInstance(FilterInstance* instance) {
    if (instance == nullptr)
        return;
    std::shared_ptr<RenderThread> renderThread;
    {
        std::unique_lock lock(moduleLock);
        if (!state || state->instances.erase(instance) == 0)
            return;
        renderThread = state->renderThread;
    }
    if (renderThread)
        renderThread->run([instance] {
            instance->renderer.reset();
            instance->effect.reset();
        });
    delete instance;
}

bool setParameter(FilterInstance* instance, int index, double value) {
    if (instance == nullptr)
        return false;
    std::lock_guard lock(instance->valuesMutex);
    if (index < 0 || static_cast<std::size_t>(index) >= instance->values.size())
        return false;
    instance->values[static_cast<std::size_t>(index)] = value;
    return true;
}

bool getParameter(const FilterInstance* instance, int index, double* value) {
    if (instance == nullptr || value == nullptr)
        return false;
    std::lock_guard lock(instance->valuesMutex);
    if (index < 0 || static_cast<std::size_t>(index) >= instance->values.size())
        return false;
    *value = instance->values[static_cast<std::size_t>(index)];
    return true;
}

void updateInstance(FilterInstance* instance, double time, const std::uint32_t* input, std::uint32_t* output) {
    if (instance == nullptr || output == nullptr)
        return;
    const std::size_t bytes =
        static_cast<std::size_t>(instance->width) * static_cast<std::size_t>(instance->height) * 4;
    const auto passThrough = [&] {
        if (input != nullptr && input != output)
            std::memcpy(output, input, bytes);
    };
    std::vector<double> values;
    {
        std::lock_guard lock(instance->valuesMutex);
        values = instance->values;
    }
    std::shared_ptr<RenderThread> renderThread;
    bool forkedAway = false;
    {
        std::unique_lock lock(moduleLock);
        if (state) {
            renderThread = state->renderThread;
            noticeFrameThreads(instance, time);
        }
        forkedAway = forkedAfterGl;
    }
    if (input == nullptr || !renderThread) {
        if (forkedAway && !instance->failureReported) {
            instance->failureReported = true;
            report(std::string("cannot draw: ") + kForkedAway + "; frames pass through unchanged");
        }
        passThrough();
        return;
    }
    bool drawn = true;
    renderThread->run([&] {
        // Empty once the module has ended at exit, with this frame already on its way.
        if (instance->renderer)
            drawn = instance->renderer->render(input, output, time, values);
        else
            passThrough();
    });
    if (!drawn && !instance->failureReported) {
        instance->failureReported = true;
        report("the FFGL plugin failed a frame; the input is passed through");
    }
}

}  // namespace fractalume::frei0r
