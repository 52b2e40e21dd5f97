// The OBS video filter "Fractalume" (source id fractalume_filter): each frame it renders its
// source into a texture, hands that to the FFGL effect through plugMain, with a framebuffer of
// its own as the host's, and draws what the effect drew. Its settings are the effect's number
// parameters, one slider each. When it cannot draw (no plugin, a size the effect refuses, a
// graphics device that is not OpenGL) it draws its source unfiltered, and says why in OBS's log
// once.
#pragma once

#include <memory>
#include <vector>

#include "host/PluginHost.h"
#include "obs/EffectDrawer.h"

namespace fractalume::obs {

inline constexpr const char* kFilterId = "fractalume_filter";

// The effect the module draws with, probed once when OBS loads the module.
struct WrappedEffect {
    host::PluginHost plugin;
    std::vector<FilterParameter> parameters;
};

// Registers the filter with OBS. effect is null when no plugin was found. Each filter keeps the
// effect it was made with, so the plugin stays loaded until the last filter goes, even when OBS
// destroys sources after it has unloaded the module.
void registerFilter(std::shared_ptr<const WrappedEffect> effect);
// Lets go of the module's own hold on the effect (when OBS unloads the module).
void forgetEffect();

}  // namespace fractalume::obs
