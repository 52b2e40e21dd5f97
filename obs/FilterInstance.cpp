/*
 * Shows an OBS source through an instance of the effect sized to it. Each render first makes sure
 * a drawer of the source's size exists, then draws the source into a texture, runs the effect on
 * it and draws the result; further renders in the same OBS frame only repeat the last step.
 * Whatever fails on the way, the source is passed through unfiltered. Settings reach the render
 * through a value list guarded by a mutex.
 */
#include "obs/FilterInstance.h"

#include <chrono>
#include <string>

#include "obs/GraphicsReady.h"
#include "obs/ObsLog.h"

namespace fractalume::obs {
namespace {

std::string sizeText(int width, int height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

std::string sourceName(obs_source_t* filter) {
    obs_source_t* parent = obs_filter_get_parent(filter);
    const char* name = obs_source_get_name(parent != nullptr ? parent : filter);
    return name != nullptr ? name : "";
}

GLuint glName(gs_texture_t* texture) {
    return texture != nullptr ? *static_cast<const GLuint*>(gs_texture_get_obj(texture)) : 0;
}

}  // namespace

// Leaves one value per parameter, in the effect's order; update() writes by index and relies on
// that size. Without an effect the list stays empty and render() passes the source through.
FilterInstance::FilterInstance(obs_source_t* context, std::shared_ptr<const WrappedEffect> effect)
    : context_(context), effect_(std::move(effect)) {
    if (effect_ != nullptr) {
        values_.reserve(effect_->parameters.size());
        for (const FilterParameter& parameter : effect_->parameters)
            values_.push_back(parameter.defaultValue);
    }
}

FilterInstance::~FilterInstance() {
    // The drawer has to be destroyed in the graphics context, and nothing here enters it, so the
    // caller must already be inside.
    drawer_.reset();
    input_.reset();
}

void FilterInstance::update(obs_data_t* settings) {
    if (effect_ == nullptr)
        return;
    const std::lock_guard<std::mutex> lock(valuesMutex_);
    for (std::size_t i = 0; i < effect_->parameters.size(); ++i)
        values_[i] = static_cast<float>(obs_data_get_double(settings, effect_->parameters[i].name.c_str()));
}

void FilterInstance::render() {
    obs_source_t* target = obs_filter_get_target(context_);
    const int width = target != nullptr ? static_cast<int>(obs_source_get_base_width(target)) : 0;
    const int height = target != nullptr ? static_cast<int>(obs_source_get_base_height(target)) : 0;
    // The order counts: prepareDrawer() dereferences the effect and makes GL objects, so it runs
    // only once the effect, the size and the graphics are known to be there.
    if (effect_ == nullptr || width == 0 || height == 0 || !graphicsReady() || !prepareDrawer(width, height)) {
        obs_source_skip_video_filter(context_);
        return;
    }
    // The effect's clocks count frames: OBS may draw a source several times in one of its frames
    // (preview, program, projectors, other scenes), and each time after the first shows the same.
    const std::uint64_t frameTime = obs_get_video_frame_time();
    if (drawnFrameTime_ == frameTime) {
        drawOutput();
        return;
    }
    const GLuint input = renderInput(width, height);
    std::vector<float> values;
    {
        // Copied so that the lock is not held while the effect draws, and update() never waits for
        // a frame.
        const std::lock_guard<std::mutex> lock(valuesMutex_);
        values = values_;
    }
    // Moves along until a frame succeeds, so the effect's first good frame is at 0 s. With that
    // one at 5,000,000,000 ns, a frame at 5,020,000,000 ns gets 0.02 s.
    if (drawer_->frames() == 0)
        firstFrameTime_ = frameTime;
    const double seconds = static_cast<double>(frameTime - firstFrameTime_) / 1e9;
    if (input == 0 || !drawer_->draw(input, effect_->parameters, values, seconds)) {
        if (!frameFailureLogged_)
            logWarning("the effect failed a frame of '" + sourceName(context_) + "' at " + sizeText(width, height) +
                       "; the source is drawn unfiltered");
        frameFailureLogged_ = true;
        obs_source_skip_video_filter(context_);
        return;
    }
    // Set only after success, so after a failure another render in the same OBS frame tries again.
    drawnFrameTime_ = frameTime;
    frames_.store(drawer_->frames());
    drawOutput();
}

bool FilterInstance::prepareDrawer(int width, int height) {
    if (drawer_ && drawer_->width() == width && drawer_->height() == height)
        return true;
    // A refused size is not tried again on every frame. Only the latest refusal is remembered, and
    // a success clears it to 0 by 0, which render() never passes.
    if (width == refusedWidth_ && height == refusedHeight_)
        return false;
    // A new size is a new instance of the effect: its trails and clocks start again.
    drawer_.reset();
    // The remembered time belongs to the old output; if kept, a size change within one OBS frame
    // would show the new texture before anything was drawn into it.
    drawnFrameTime_.reset();
    frames_.store(0);
    width_.store(0);
    height_.store(0);
    frameFailureLogged_ = false;
    const auto started = std::chrono::steady_clock::now();
    auto drawer = EffectDrawer::create(effect_->plugin, width, height);
    if (!drawer) {
        logWarning("the effect cannot draw '" + sourceName(context_) + "': " + drawer.error() +
                   "; the source is drawn unfiltered");
        refusedWidth_ = width;
        refusedHeight_ = height;
        return false;
    }
    // OBS's graphics thread waits for it: with a cold shader cache it can cost many frames.
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
    logInfo("an instance of the effect for '" + sourceName(context_) + "' at " + sizeText(width, height) + " took " +
            std::to_string(milliseconds) + " ms to make");
    refusedWidth_ = refusedHeight_ = 0;
    drawer_ = std::move(drawer).value();
    width_.store(width);
    height_.store(height);
    return true;
}

GLuint FilterInstance::renderInput(int width, int height) {
    if (!input_)
        input_.reset(gs_texrender_create(GS_RGBA, GS_ZS_NONE));
    if (!input_)
        return 0;
    // Without the reset, gs_texrender_begin refuses a target that has already been rendered to.
    gs_texrender_reset(input_.get());
    gs_blend_state_push();
    // Replaces instead of blending, so the source's colour and alpha arrive unaltered.
    gs_blend_function(GS_BLEND_ONE, GS_BLEND_ZERO);
    bool rendered = false;
    if (gs_texrender_begin(input_.get(), static_cast<uint32_t>(width), static_cast<uint32_t>(height))) {
        vec4 clear{};
        gs_clear(GS_CLEAR_COLOR, &clear, 0.0f, 0);
        // Upside down: OBS keeps the top row first, and the effect, as GL, counts from the bottom.
        gs_ortho(0.0f, static_cast<float>(width), static_cast<float>(height), 0.0f, -100.0f, 100.0f);
        // Not a fallback here: this draws what lies beneath the filter into the texture, as the
        // effect's input.
        obs_source_skip_video_filter(context_);
        gs_texrender_end(input_.get());
        rendered = true;
    }
    gs_blend_state_pop();
    return rendered ? glName(gs_texrender_get_texture(input_.get())) : 0;
}

void FilterInstance::drawOutput() {
    gs_texture_t* output = drawer_->output();
    gs_effect_t* effect = obs_get_base_effect(OBS_EFFECT_DEFAULT);
    gs_eparam_t* image = gs_effect_get_param_by_name(effect, "image");
    // Drawn as OBS's image source draws its sRGB-typed textures, so the bytes reach OBS unchanged;
    // the texture is turned over again on the way out.
    const bool previousSrgb = gs_framebuffer_srgb_enabled();
    gs_enable_framebuffer_srgb(true);
    gs_blend_state_push();
    // Treats the colour as already multiplied by alpha: 0.25 at alpha 0.5 over 0.6 gives 0.25 +
    // 0.6 * 0.5 = 0.55.
    gs_blend_function(GS_BLEND_ONE, GS_BLEND_INVSRCALPHA);
    gs_effect_set_texture_srgb(image, output);
    while (gs_effect_loop(effect, "Draw"))
        gs_draw_sprite(output, GS_FLIP_V, 0, 0);
    gs_blend_state_pop();
    gs_enable_framebuffer_srgb(previousSrgb);
}

}  // namespace fractalume::obs
