/*
 * Gives OBS a table of callbacks that pass each request on to a FilterInstance, which OBS carries
 * as the void* that createFilter returned. The one piece of shared state is the effect:
 * createFilter hands it to each new instance, while the defaults and the properties read it
 * directly. registerFilter therefore stores it before it registers the callbacks.
 */
#include "obs/FractalumeFilter.h"

#include <obs-module.h>

#include "obs/FilterInstance.h"

namespace fractalume::obs {
namespace {

// Null when no plugin was found and again after forgetEffect, so the settings callbacks check it
// first.
std::shared_ptr<const WrappedEffect> wrappedEffect;

const char* filterName(void*) {
    return obs_module_text("Fractalume");
}

// Answers "fractalume_frames" on the filter's procedure handler: how many frames the effect has
// drawn since its instance was made, and at which size, for scripts and tests that must know
// which frame of the effect OBS shows.
void answerFrames(void* data, calldata_t* call) {
    const auto* instance = static_cast<const FilterInstance*>(data);
    calldata_set_int(call, "frames", instance->frames());
    calldata_set_int(call, "width", instance->width());
    calldata_set_int(call, "height", instance->height());
}

void* createFilter(obs_data_t* settings, obs_source_t* context) {
    auto* instance = new FilterInstance(context, wrappedEffect);
    // Done before OBS gets the pointer, so no render can come ahead of the saved settings.
    instance->update(settings);
    proc_handler_add(obs_source_get_proc_handler(context),
                     "void fractalume_frames(out int frames, out int width, out int height)", answerFrames, instance);
    return instance;
}

void destroyFilter(void* data) {
    // OBS calls destroy without entering the graphics context, which gs_texrender_destroy in the
    // destructor needs.
    obs_enter_graphics();
    delete static_cast<FilterInstance*>(data);
    obs_leave_graphics();
}

void updateFilter(void* data, obs_data_t* settings) {
    static_cast<FilterInstance*>(data)->update(settings);
}

void renderFilter(void* data, gs_effect_t*) {
    static_cast<FilterInstance*>(data)->render();
}

void filterDefaults(obs_data_t* settings) {
    if (wrappedEffect == nullptr)
        return;
    for (const FilterParameter& parameter : wrappedEffect->parameters)
        obs_data_set_default_double(settings, parameter.name.c_str(), parameter.defaultValue);
}

obs_properties_t* filterProperties(void*) {
    obs_properties_t* properties = obs_properties_create();
    if (wrappedEffect == nullptr)
        return properties;
    // The name is both settings key and label; the key must match the one in filterDefaults, or
    // the slider loses its default.
    for (const FilterParameter& parameter : wrappedEffect->parameters)
        obs_properties_add_float_slider(properties, parameter.name.c_str(), parameter.name.c_str(), 0.0, 1.0, 0.001);
    return properties;
}

}  // namespace

void registerFilter(std::shared_ptr<const WrappedEffect> effect) {
    wrappedEffect = std::move(effect);
    obs_source_info info{};
    info.id = kFilterId;
    info.type = OBS_SOURCE_TYPE_FILTER;
    info.output_flags = OBS_SOURCE_VIDEO | OBS_SOURCE_SRGB;
    info.get_name = filterName;
    info.create = createFilter;
    info.destroy = destroyFilter;
    info.update = updateFilter;
    info.video_render = renderFilter;
    info.get_defaults = filterDefaults;
    info.get_properties = filterProperties;
    // libobs copies the struct, so a local one is enough.
    obs_register_source(&info);
}

void forgetEffect() {
    wrappedEffect.reset();
}

}  // namespace fractalume::obs
