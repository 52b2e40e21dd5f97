// Named, fixed sets of the fifteen parameter values, so that every run measures the same
// frames: the defaults, one set that runs all eight shader stages, and each stage alone at a
// strong value (the other parameters at their defaults).
#pragma once

#include <array>
#include <string>
#include <vector>

namespace fractalume::bench {

constexpr int kParameterCount = 15;

struct ParameterPreset {
    std::string name;
    // What the preset switches on, for the summary table.
    std::string stage;
    std::array<float, kParameterCount> values;
};

// Defaults, every stage alone in shader order, then all stages.
const std::vector<ParameterPreset>& parameterPresets();

const ParameterPreset& presetNamed(const std::string& name);

}  // namespace fractalume::bench
