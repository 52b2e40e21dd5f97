// Named, fixed sets of parameter values, so that every run measures the same frames: the
// defaults, one set that runs all eight shader stages, and each stage alone at a strong value
// (the other parameters at their declared defaults). Parameters are named as the plugin shows
// them, so the benchmark knows the plugin only through plugMain.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace fractalume::bench {

struct ParameterPreset {
    std::string name;
    // What the preset switches on, for the summary table.
    std::string stage;
    // Display name and value; every parameter not named keeps its declared default.
    std::vector<std::pair<std::string, float>> settings;
};

// Defaults, every stage alone in shader order, then all stages.
const std::vector<ParameterPreset>& parameterPresets();

const ParameterPreset& presetNamed(const std::string& name);

}  // namespace fractalume::bench
