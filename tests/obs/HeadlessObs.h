// libobs with no window, as OBS Studio runs a scene, for the OBS module's tests: OBS's OpenGL
// renderer on the X display in $DISPLAY (EGL), OBS's image source and the module under test, one
// scene of image sources with the Fractalume filter, and the canvas of chosen frames.
//
// OBS delivers each frame a few frames after it drew it. show() keeps the frame whose timestamp
// is that of the frame the filters drew last, and stops drawing the scene after it, so that
// whatever is done between two calls falls between two frames.
#pragma once

#include <X11/Xlib.h>
#include <obs.h>
#include <util/profiler.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/Image.h"

namespace fractalume::obs_host {

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// What obs_headless_host was asked for: the module and its data, where OBS's own modules are,
// the canvas, the log and the steps.
struct Options {
    std::string module;
    std::string moduleData;
    std::string obsPlugins = "/usr/lib/x86_64-linux-gnu/obs-plugins";
    std::string obsPluginData = "/usr/share/obs/obs-plugins";
    int width = 0;
    int height = 0;
    int fps = 30;
    std::string log;
    bool profile = false;
    std::vector<std::string> steps;
};

// A captured frame of the canvas, top row first, RGBA.
struct CapturedFrame {
    std::uint64_t timestamp = 0;
    fractalume::host::Image image;
};

struct FilteredSource {
    obs_source_t* source = nullptr;
    obs_source_t* filter = nullptr;
};

class HeadlessObs {
public:
    // Starts OBS and loads the modules; a Failure when any of it fails.
    explicit HeadlessObs(const Options& options);
    // Destroys every source, then shuts OBS down.
    ~HeadlessObs();
    HeadlessObs(const HeadlessObs&) = delete;
    HeadlessObs& operator=(const HeadlessObs&) = delete;

    // An image source, with the Fractalume filter or without, right of the last item of the scene.
    void addSource(const std::string& name, const std::string& image, bool withFilter);
    // The source once more in the scene, right of the last item.
    void addView(const std::string& name) { addView(find(name).source); }
    void setValue(const std::string& name, const std::string& parameter, double value);
    void setImage(const std::string& name, const std::string& image);
    // The filter's display name and settings as OBS's user interface reads them, into a file.
    void describe(const std::string& name, const std::string& path);
    // Leaves source NAME and its filter to OBS's shutdown instead of releasing them first.
    void keep(const std::string& name) { kept_.insert(name); }

    // Shows the scene until the filters have drawn `frames` frames (or, byEffect false, for
    // `frames` frames of OBS) and returns the canvas of the last frame drawn.
    fractalume::host::Image show(int frames, bool byEffect);

private:
    void addView(obs_source_t* source);

    // A run is asked for by show() and started by the next tick callback, on OBS's graphics
    // thread: OBS applies the settings of the steps before it at its sources' tick, which comes
    // right after the tick callbacks, so the run's first frame has them; and every frame the
    // filters draw in the run comes after a tick that counted the frames before it.
    struct Run {
        bool requested = false;
        bool active = false;
        bool byEffect = true;
        bool stopped = false;
        int target = 0;
        int ticks = 0;
        int lastCount = 0;
        std::uint64_t captureTime = 0;
    };

    // Counted in liveSources_ until libobs has destroyed it.
    void countUntilDestroyed(obs_source_t* source);
    static void onDestroyed(void* self, calldata_t*) { --static_cast<HeadlessObs*>(self)->liveSources_; }

    void loadModule(const std::string& path, const std::string& data);

    FilteredSource& find(const std::string& name);

    // The fewest frames any filter has drawn at its source's present size.
    int fewestFramesDrawn();

    // The frame asked for, once the run is over and OBS has delivered it.
    const CapturedFrame* finishedCapture() const;

    // On OBS's graphics thread, before it draws a frame.
    static void onTick(void* self, float) { static_cast<HeadlessObs*>(self)->tick(); }
    void tick();

    // On libobs's video output thread: a frame of the canvas.
    static void onFrame(void* self, video_data* frame) { static_cast<HeadlessObs*>(self)->keep(frame); }
    void keep(const video_data* frame);

    const Options& options_;
    Display* display_ = nullptr;
    obs_scene_t* scene_ = nullptr;
    std::map<std::string, FilteredSource> sources_;
    std::vector<obs_source_t*> plain_;
    std::set<std::string> kept_;
    profiler_name_store_t* profilerNames_ = nullptr;
    std::atomic<int> liveSources_{0};
    int nextX_ = 0;

    std::mutex mutex_;
    std::condition_variable changed_;
    Run run_;
    std::deque<CapturedFrame> captured_;
};

}  // namespace fractalume::obs_host
