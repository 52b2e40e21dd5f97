// A plugin as the command uses it: the host library's probe (identity, capabilities, parameter
// table), with the names a person types resolved to parameter indices. Every failure is a
// CommandError naming the file.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/PixelRect.h"
#include "host/PluginHost.h"
#include "host/PluginInstance.h"

namespace fractalume::tool {

// The host library's model of a parameter: people name it by its displayName.
using Parameter = host::ParameterInfo;

// False for text, file and buffer parameters, whose value is not a float but a pointer: the
// command leaves them at the plugin's own value.
bool takesNumber(const Parameter& parameter);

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
    // As findParameter, and a usage CommandError for a parameter that takes no number; `option`
    // ("--set") names what asked.
    FFUInt32 findNumberParameter(const std::string& nameOrIndex, const std::string& option) const;
    // The valid names, for messages: "Lucy, Tile Shuffle, ...".
    std::string parameterNames() const;

    // The warning line for a value outside the parameter's range, which is still sent, as a host
    // sends it: the plugin decides what such a value does. `kept` is what the plugin answers when
    // asked for the value afterwards, when an instance was there to ask.
    void warnIfOutOfRange(FFUInt32 index, float value, const std::string& source,
                          std::optional<float> kept = std::nullopt) const;

    // A CommandError unless this is an effect that takes an input frame.
    void requireEffect() const;

    // Needs the GL context current.
    host::PluginInstance instantiate(int width, int height) const;

    // Sends a value to an instance; a CommandError naming the parameter when the plugin refuses
    // it. Every value a command sends goes through here, ramped, tiled or typed.
    void sendValue(host::PluginInstance& instance, FFUInt32 index, float value) const;

private:
    explicit EffectPlugin(host::PluginHost host);

    host::PluginHost host_;
};

}  // namespace fractalume::tool
