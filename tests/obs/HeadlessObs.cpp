/*
 * Runs libobs for the tests and turns "draw exactly this many frames" into one blocking call.
 * Three threads take part: show() posts a run in run_ and sleeps on changed_, tick() on the
 * graphics thread starts, counts and ends that run, and keep(const video_data*) on the video
 * output thread stores converted frames in captured_. A run's two ends meet by timestamp: tick()
 * notes the time of the last wanted frame and finishedCapture() looks for the delivered frame that
 * bears it. run_ and captured_ are guarded by mutex_. Sources must be added before steps that name
 * them, and steps take effect in the next run.
 */
#include "tests/obs/HeadlessObs.h"

#include <obs-module.h>
#include <obs-nix-platform.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace fractalume::obs_host {
namespace {

constexpr const char* kFilterId = "fractalume_filter";
// Bounds the wait in one show() call. At 30 fps that is about 1800 frames, so a longer run ends in
// a Failure even when drawing goes well.
constexpr auto kStepTimeout = std::chrono::seconds(60);

}  // namespace

// The options are kept by reference, so the caller's Options must outlive this object: keep(const
// video_data*) reads the canvas size from them for every frame. The platform and the display are
// set before obs_startup() and obs_reset_video(), which build the graphics on them.
HeadlessObs::HeadlessObs(const Options& options) : options_(options) {
    obs_set_nix_platform(OBS_NIX_PLATFORM_X11_EGL);
    display_ = XOpenDisplay(nullptr);
    if (display_ == nullptr)
        throw Failure("cannot open the X display; run under Xvfb or set DISPLAY");
    obs_set_nix_platform_display(display_);
    if (options.profile) {
        // obs_startup() is handed this store, so it has to exist first and is freed only after
        // obs_shutdown(). Without profiling it stays null, which the destructor uses as its test.
        profilerNames_ = profiler_name_store_create();
        profiler_start();
    }
    if (!obs_startup("en-US", nullptr, profilerNames_))
        throw Failure("obs_startup failed");
    obs_video_info video{};
    // The run-time name libobs0 installs (the bare .so link comes only with libobs-dev).
    video.graphics_module = "libobs-opengl.so.1";
    video.fps_num = static_cast<uint32_t>(options.fps);
    video.fps_den = 1;
    // Canvas and output have the same size, so no scaling touches the pixels. Together with the
    // full colour range this lets tests compare them exactly.
    video.base_width = video.output_width = static_cast<uint32_t>(options.width);
    video.base_height = video.output_height = static_cast<uint32_t>(options.height);
    // Frames in RGBA come out all zero from OBS 29; BGRA does not.
    video.output_format = VIDEO_FORMAT_BGRA;
    video.adapter = 0;
    video.gpu_conversion = true;
    video.colorspace = VIDEO_CS_SRGB;
    video.range = VIDEO_RANGE_FULL;
    video.scale_type = OBS_SCALE_POINT;
    const int reset = obs_reset_video(&video);
    if (reset != OBS_VIDEO_SUCCESS)
        throw Failure("obs_reset_video failed (" + std::to_string(reset) + ")");
    // Both modules are loaded before obs_post_load_modules() and before any source is made, since
    // addSource() needs the source types that they register.
    loadModule(options.obsPlugins + "/image-source.so", options.obsPluginData + "/image-source");
    loadModule(options.module, options.moduleData);
    obs_post_load_modules();
    scene_ = obs_scene_create("fractalume test scene");
    countUntilDestroyed(obs_scene_get_source(scene_));
    obs_add_tick_callback(&HeadlessObs::onTick, this);
    // With no conversion asked for, frames arrive in the format and size set above, BGRA at the
    // canvas size, which is what keep(const video_data*) expects.
    obs_add_raw_video_callback(nullptr, &HeadlessObs::onFrame, this);
}

HeadlessObs::~HeadlessObs() {
    // The callbacks go first: they use this object and its sources, which are taken down from here
    // on.
    obs_remove_raw_video_callback(&HeadlessObs::onFrame, this);
    obs_remove_tick_callback(&HeadlessObs::onTick, this);
    obs_set_output_source(0, nullptr);
    blog(LOG_INFO, "frames drawn by OBS: %u, of which lagged: %u", obs_get_total_frames(), obs_get_lagged_frames());
    // Sources are destroyed on a thread of libobs's own, each release leading to the next (the
    // scene its items, a source its filters), and all of it must be done before shutdown frees
    // the source types they still read.
    obs_scene_release(scene_);
    // A kept source and its filter both stay in liveSources_ until shutdown, hence 2 for each
    // name. With one kept source the wait below ends at a count of 2 instead of 0.
    int keptSources = 0;
    for (auto& [name, filtered] : sources_) {
        if (kept_.count(name) > 0) {
            keptSources += 2;
            continue;
        }
        obs_source_release(filtered.filter);
        obs_source_release(filtered.source);
    }
    for (obs_source_t* source : plain_)
        obs_source_release(source);
    // The destroy queue is drained again and again because one destruction can release further
    // sources. The wait gives up after 500 rounds, about 5 s of sleeping, so that a source that is
    // never destroyed cannot hang the host.
    for (int wait = 0; wait < 500 && liveSources_.load() > keptSources; ++wait) {
        obs_wait_for_destroy_queue();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Kept sources may be destroyed in here and signal onDestroyed(), so this object's members
    // must still exist. The display is closed only afterwards, as OBS's renderer works on it.
    obs_shutdown();
    if (profilerNames_ != nullptr) {
        profiler_stop();
        profiler_snapshot_t* snapshot = profile_snapshot_create();
        profiler_print(snapshot);
        profile_snapshot_free(snapshot);
        profiler_free();
        profiler_name_store_free(profilerNames_);
    }
    XCloseDisplay(display_);
}

// The references returned by obs_source_create() stay with this object until the destructor
// releases them; the scene and the source's filter list hold their own. Filtered sources go into
// sources_ under their name, others into plain_, where find() does not look.
void HeadlessObs::addSource(const std::string& name, const std::string& image, bool withFilter) {
    if (sources_.count(name) != 0)
        throw Failure("a source named '" + name + "' is already there");
    obs_data_t* settings = obs_data_create();
    obs_data_set_string(settings, "file", image.c_str());
    FilteredSource filtered;
    filtered.source = obs_source_create("image_source", name.c_str(), settings, nullptr);
    obs_data_release(settings);
    if (filtered.source == nullptr)
        throw Failure("OBS made no image source");
    countUntilDestroyed(filtered.source);
    if (!withFilter) {
        plain_.push_back(filtered.source);
        addView(filtered.source);
        return;
    }
    filtered.filter = obs_source_create(kFilterId, (name + " filter").c_str(), nullptr, nullptr);
    if (filtered.filter == nullptr)
        throw Failure("OBS made no " + std::string(kFilterId) + ": the module did not register it");
    countUntilDestroyed(filtered.filter);
    obs_source_filter_add(filtered.source, filtered.filter);
    sources_[name] = filtered;
    addView(filtered.source);
}

// Places the item at nextX_ and moves that on by the source's present width: after a 128 pixel
// wide source the next item starts at x = 128. Positions are not revised when setImage() later
// changes a size.
void HeadlessObs::addView(obs_source_t* source) {
    obs_sceneitem_t* item = obs_scene_add(scene_, source);
    const vec2 position{{{static_cast<float>(nextX_), 0.0f}}};
    obs_sceneitem_set_pos(item, &position);
    nextX_ += static_cast<int>(obs_source_get_width(source));
}

// The settings object holds just the one key. OBS merges it into the filter's settings, so values
// set earlier stay as they are.
void HeadlessObs::setValue(const std::string& name, const std::string& parameter, double value) {
    obs_data_t* settings = obs_data_create();
    obs_data_set_double(settings, parameter.c_str(), value);
    obs_source_update(find(name).filter, settings);
    obs_data_release(settings);
}

void HeadlessObs::setImage(const std::string& name, const std::string& image) {
    obs_data_t* settings = obs_data_create();
    obs_data_set_string(settings, "file", image.c_str());
    obs_source_update(find(name).source, settings);
    obs_data_release(settings);
}

// Writes the display name, then one line for each property: key, description, kind, minimum,
// maximum, default and current value, separated by '|'. ObsFilterTest compares these lines as
// text, so the order and the separators are part of the format.
void HeadlessObs::describe(const std::string& name, const std::string& path) {
    obs_source_t* filter = find(name).filter;
    std::ofstream out(path);
    out << obs_source_get_display_name(kFilterId) << '\n';
    obs_data_t* settings = obs_source_get_settings(filter);
    obs_properties_t* properties = obs_source_properties(filter);
    for (obs_property_t* property = obs_properties_first(properties); property != nullptr;) {
        const char* key = obs_property_name(property);
        const bool slider = obs_property_get_type(property) == OBS_PROPERTY_FLOAT &&
                            obs_property_float_type(property) == OBS_NUMBER_SLIDER;
        out << key << '|' << obs_property_description(property) << '|' << (slider ? "float slider" : "other") << '|'
            << obs_property_float_min(property) << '|' << obs_property_float_max(property) << '|'
            << obs_data_get_default_double(settings, key) << '|' << obs_data_get_double(settings, key) << '\n';
        // Moves property on in place and returns false after the last one, which is why the loop
        // header has no step of its own.
        if (!obs_property_next(&property))
            break;
    }
    obs_properties_destroy(properties);
    obs_data_release(settings);
    // A failed open leaves the stream in its failed state, so this one check covers it too, after
    // the OBS objects have been released.
    if (!out)
        throw Failure("cannot write " + path);
}

// With byEffect the target is a total, not an addition: after a run to 10, a run to 11 draws one
// more frame. A target already reached is refused, because tick() could then never see the count
// just below it. Without byEffect the ticks count from 0 in each run.
fractalume::host::Image HeadlessObs::show(int frames, bool byEffect) {
    if (frames < 1)
        throw Failure("a run needs at least one frame");
    std::unique_lock<std::mutex> lock(mutex_);
    if (byEffect && fewestFramesDrawn() >= frames)
        throw Failure("the filters have drawn " + std::to_string(fewestFramesDrawn()) +
                      " frames already, not fewer than " + std::to_string(frames));
    run_ = Run{};
    run_.requested = true;
    run_.byEffect = byEffect;
    run_.target = frames;
    captured_.clear();
    // Two events must both have happened, in either order: tick() has stopped the run and the
    // marked frame has been delivered. Both callbacks therefore notify, and the condition checks
    // for both.
    const bool done = changed_.wait_for(lock, kStepTimeout, [&] { return finishedCapture() != nullptr; });
    run_.requested = false;
    run_.active = false;
    // The call into libobs is made without mutex_, which the callbacks on libobs's threads also
    // take. It also clears the scene when the wait timed out and tick() never did.
    lock.unlock();
    obs_set_output_source(0, nullptr);
    lock.lock();
    if (!done)
        throw Failure("no frame after " + std::to_string(kStepTimeout.count()) + " s: the filters drew " +
                      std::to_string(run_.lastCount) + " of " + std::to_string(frames) + " frames");
    return finishedCapture()->image;
}

// The count goes up here and down in onDestroyed(), which can run on libobs's destruction thread,
// hence the atomic counter.
void HeadlessObs::countUntilDestroyed(obs_source_t* source) {
    ++liveSources_;
    signal_handler_connect(obs_source_get_signal_handler(source), "destroy", &HeadlessObs::onDestroyed, this);
}

void HeadlessObs::loadModule(const std::string& path, const std::string& data) {
    obs_module_t* module = nullptr;
    const int opened = obs_open_module(&module, path.c_str(), data.empty() ? nullptr : data.c_str());
    if (opened != MODULE_SUCCESS)
        throw Failure("OBS cannot open the module " + path + " (" + std::to_string(opened) + ")");
    if (!obs_init_module(module))
        throw Failure("the module " + path + " failed to load");
}

FilteredSource& HeadlessObs::find(const std::string& name) {
    const auto found = sources_.find(name);
    if (found == sources_.end())
        throw Failure("no source named '" + name + "'");
    return found->second;
}

// Takes the minimum, so a run goes on until the slowest filter has reached the target. A count
// made at another size than the source's present one is taken as 0: filters at 10 and, before a
// size change, 8 give 0. Without filters the result is 0 as well. In tick() this reads sources_
// only during an active run, while the caller is blocked in show().
int HeadlessObs::fewestFramesDrawn() {
    int fewest = -1;
    for (auto& [name, filtered] : sources_) {
        calldata_t call{};
        proc_handler_call(obs_source_get_proc_handler(filtered.filter), "fractalume_frames", &call);
        const int frames = static_cast<int>(calldata_int(&call, "frames"));
        const bool current = calldata_int(&call, "width") == obs_source_get_width(filtered.source) &&
                             calldata_int(&call, "height") == obs_source_get_height(filtered.source);
        calldata_free(&call);
        const int counted = current ? frames : 0;
        fewest = fewest < 0 ? counted : std::min(fewest, counted);
    }
    return fewest < 0 ? 0 : fewest;
}

// Needs mutex_ held, and the pointer is good only as long as captured_ is left alone; show()
// copies the image under the lock.
const CapturedFrame* HeadlessObs::finishedCapture() const {
    if (!run_.stopped)
        return nullptr;
    for (const CapturedFrame& frame : captured_)
        if (frame.timestamp == run_.captureTime)
            return &frame;
    return nullptr;
}

// Called before each frame, so the count covers the frames before this one. For a target of 3 by
// ticks, the counts are 0, 1 and 2 on the ticks of the three drawn frames; the fourth tick sees 3
// and stops.
void HeadlessObs::tick() {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (run_.requested && !run_.active && !run_.stopped) {
        run_.active = true;
        obs_set_output_source(0, obs_scene_get_source(scene_));
    }
    if (!run_.active || run_.stopped)
        return;
    const int done = run_.byEffect ? fewestFramesDrawn() : run_.ticks;
    run_.lastCount = done;
    if (done >= run_.target && run_.captureTime != 0) {
        // The frame drawn at the last tick was the one asked for: draw no more.
        run_.stopped = true;
        obs_set_output_source(0, nullptr);
        changed_.notify_all();
        return;
    }
    // The frame about to be drawn should be the last one wanted. If the filters do not draw in it,
    // the count stays and the next tick moves the mark to the later frame.
    if (done == run_.target - 1)
        run_.captureTime = obs_get_video_frame_time();
    ++run_.ticks;
}

// Copies the frame into tightly packed RGBA, swapping blue and red. Rows are found through
// linesize, which may be larger than width * 4. The conversion runs before the lock is taken, so
// tick() does not wait for it.
void HeadlessObs::keep(const video_data* frame) {
    CapturedFrame captured;
    captured.timestamp = frame->timestamp;
    captured.image = fractalume::host::Image(options_.width, options_.height);
    for (int y = 0; y < options_.height; ++y) {
        const std::uint8_t* row = frame->data[0] + static_cast<std::size_t>(y) * frame->linesize[0];
        std::uint8_t* out = captured.image.data() + static_cast<std::size_t>(y) * options_.width * 4;
        for (int x = 0; x < options_.width; ++x) {
            out[x * 4 + 0] = row[x * 4 + 2];
            out[x * 4 + 1] = row[x * 4 + 1];
            out[x * 4 + 2] = row[x * 4 + 0];
            out[x * 4 + 3] = row[x * 4 + 3];
        }
    }
    const std::lock_guard<std::mutex> lock(mutex_);
    captured_.push_back(std::move(captured));
    // Delivery lags behind drawing, so frames are kept before it is known which one is wanted. The
    // limit bounds the memory used, as frames also arrive between runs.
    while (captured_.size() > 32)
        captured_.pop_front();
    changed_.notify_all();
}

}  // namespace fractalume::obs_host
