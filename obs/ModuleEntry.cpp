// The OBS module: when OBS loads it, it finds the FFGL plugin, probes it as a host does, and
// registers the Fractalume filter; the plugin is de-initialised and closed when the module is
// unloaded and the last filter is gone (OBS may destroy sources after unloading modules).
#include <obs-module.h>

#include <memory>

#include "host/PluginDescription.h"
#include "obs/FractalumeFilter.h"
#include "obs/ObsLog.h"
#include "obs/PluginLocation.h"

OBS_DECLARE_MODULE()
OBS_MODULE_USE_DEFAULT_LOCALE("fractalume", "en-US")

namespace {

bool takesNumber(FFUInt32 type) {
    return type != FF_TYPE_TEXT && type != FF_TYPE_FILE && type != FF_TYPE_BUFFER;
}

fractalume::host::Expected<std::unique_ptr<fractalume::obs::WrappedEffect>> openEffect() {
    namespace host = fractalume::host;
    auto path = fractalume::obs::locatePlugin(fractalume::obs::moduleFolder());
    if (!path)
        return host::Error{path.error()};
    auto plugin = host::PluginHost::open(*path);
    if (!plugin)
        return host::Error{plugin.error()};
    if (plugin->identity().pluginType != FF_EFFECT || plugin->capabilities().minimumInputFrames > 1)
        return host::Error{"'" + *path + "' is not an FFGL effect with one input"};
    auto effect =
        std::make_unique<fractalume::obs::WrappedEffect>(fractalume::obs::WrappedEffect{std::move(plugin).value(), {}});
    for (const host::ParameterInfo& info : effect->plugin.parameters())
        if (takesNumber(info.type))
            effect->parameters.push_back({info.index, info.name, info.defaultValue});
    fractalume::obs::logInfo("draws with " + *path);
    return effect;
}

}  // namespace

MODULE_EXPORT const char* obs_module_description(void) {
    return "Fractalume: the FFGL video effect as an OBS filter";
}

bool obs_module_load(void) {
    std::shared_ptr<const fractalume::obs::WrappedEffect> loaded;
    auto effect = openEffect();
    if (effect)
        loaded = std::move(effect).value();
    else
        fractalume::obs::logWarning(effect.error() + "; the Fractalume filter draws its sources unfiltered");
    // Registered either way, so that scenes that use the filter keep it until the plugin is back.
    fractalume::obs::registerFilter(std::move(loaded));
    return true;
}

void obs_module_unload(void) {
    fractalume::obs::forgetEffect();
}
