// Presets: a small JSON file of parameter values by display name, so that a preset still means
// the same after a plugin reorders its parameters.
//
//   { "plugin": "Fractalume", "parameters": { "Hue": 0.25, "Trails": 0.8 } }
//
// Names match as --set matches them (any case, outer spaces ignored), and values follow --set's
// rules: a number a float can hold, for a parameter that takes one. Every problem with the file
// is one CommandError naming the file and, where there is one, the line.
#pragma once

#include <string>
#include <vector>

#include "tools/fractalume/cli/ArgumentValues.h"
#include "tools/fractalume/effect/EffectPlugin.h"

namespace fractalume::tool {

struct ResolvedSetting {
    FFUInt32 index = 0;
    float value = 0.0f;
    // Where the value came from, for messages: "--set" or "preset 'look.json'".
    std::string source;
};

std::vector<ResolvedSetting> readPreset(const std::string& path, const EffectPlugin& plugin);

// One entry per number parameter, in index order; values[i] belongs to parameter i, written as
// the shortest decimal that reads back as the same float. Written under a temporary name and
// renamed, so an existing file is replaced only by a complete one.
void writePreset(const std::string& path, const EffectPlugin& plugin, const std::vector<float>& values);

// The preset's values (when presetPath is not empty), then the --set values over them, in order.
// Values outside a parameter's range are kept; the caller warns once it has sent them.
std::vector<ResolvedSetting> resolveSettings(const EffectPlugin& plugin, const std::string& presetPath,
                                             const std::vector<ParameterSetting>& settings);

}  // namespace fractalume::tool
