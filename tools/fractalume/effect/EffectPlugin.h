// A plugin as the command uses it: the host library's probe (identity, capabilities, parameter
// table), with the names a person types resolved to parameter indices. Every failure is a
// CommandError naming the file.
#pragma once

#include <string>
#include <vector>

#include "host/PixelRect.h"
#include "host/PluginHost.h"
#include "host/PluginInstance.h"

namespace fractalume::tool {

// The host library's model of a parameter: people name it by its displayName.
using Parameter = host::ParameterInfo;

std::string pluginTypeName(FFUInt32 type);
std::string parameterTypeName(FFUInt32 type);

class EffectPlugin {
public:
    static EffectPlugin load(const std::string& path);

    const host::PluginHost& host() const { return host_; }
    const std::string& path() const { return host_.library().path(); }
    const std::vector<Parameter>& parameters() const { return host_.parameters(); }

    // By display name (any case, outer spaces ignored) or by index; a usage CommandError that
    // lists the valid names otherwise.
    FFUInt32 findParameter(const std::string& nameOrIndex) const;
    // By display name alone, matched as findParameter matches it; null when there is none.
    const Parameter* parameterNamed(const std::string& name) const;

    // A CommandError unless this is an effect that takes an input frame.
    void requireEffect() const;

    // Needs the GL context current.
    host::PluginInstance instantiate(int width, int height) const;

private:
    explicit EffectPlugin(host::PluginHost host);

    host::PluginHost host_;
};

}  // namespace fractalume::tool
