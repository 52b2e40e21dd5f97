#include "ParameterPresets.h"

#include <stdexcept>

namespace fractalume::bench {
namespace {

// Parameter indices, as the plugin declares them.
enum Index {
    kLucy = 0,
    kTileShuffle = 1,
    kHue = 2,
    kBeatPulse = 3,
    kFlyEye = 4,
    kDirBlur = 5,
    kBlurVibe = 6,
    kCellSpin = 7,
    kHBarsCount = 8,
    kHBarsLevel = 9,
    kHBarsSpeed = 10,
    kVBarsCount = 11,
    kVBarsLevel = 12,
    kVBarsSpeed = 13,
    kTrails = 14,
};

using Values = std::array<float, kParameterCount>;

Values defaults() {
    Values values{};
    values[kFlyEye] = 0.5f;
    return values;
}

ParameterPreset with(std::string name, std::string stage, std::initializer_list<std::pair<Index, float>> changes) {
    Values values = defaults();
    for (const auto& [index, value] : changes)
        values[index] = value;
    return ParameterPreset{std::move(name), std::move(stage), values};
}

}  // namespace

const std::vector<ParameterPreset>& parameterPresets() {
    static const std::vector<ParameterPreset> presets = {
        with("defaults", "none switched on (stages 1, 3, 4, 7 run at rest)", {}),
        with("beat", "1 Beat: zoom 1.6", {{kBeatPulse, 1.0f}}),
        with("bars", "2 Bars: 10 + 10 bars, full level, moving",
             {{kHBarsCount, 1.0f},
              {kHBarsLevel, 1.0f},
              {kHBarsSpeed, 1.0f},
              {kVBarsCount, 1.0f},
              {kVBarsLevel, 1.0f},
              {kVBarsSpeed, 1.0f}}),
        with("fly_eye", "3 Fly Eye: pushing lens, 10 x 10 tiles", {{kFlyEye, 1.0f}}),
        with("rings", "4 Rings: full ripple", {{kLucy, 1.0f}}),
        with("shuffle", "5 Shuffle: both-direction band", {{kTileShuffle, 1.0f}}),
        with("voronoi", "6 Voronoi: 30 cells, near half turn", {{kCellSpin, 1.0f}}),
        with("blur", "7 Blur: full length, vibration, hue turn", {{kDirBlur, 1.0f}, {kBlurVibe, 1.0f}, {kHue, 0.5f}}),
        with("trails", "8 Trails: decay 0.99", {{kTrails, 1.0f}}),
        with("all_stages", "all eight stages",
             {{kLucy, 0.8f},
              {kTileShuffle, 0.8f},
              {kHue, 0.3f},
              {kBeatPulse, 0.5f},
              {kFlyEye, 0.8f},
              {kDirBlur, 0.7f},
              {kBlurVibe, 0.6f},
              {kCellSpin, 0.7f},
              {kHBarsCount, 0.5f},
              {kHBarsLevel, 0.5f},
              {kHBarsSpeed, 0.5f},
              {kVBarsCount, 0.5f},
              {kVBarsLevel, 0.5f},
              {kVBarsSpeed, 0.5f},
              {kTrails, 0.8f}}),
    };
    return presets;
}

const ParameterPreset& presetNamed(const std::string& name) {
    for (const ParameterPreset& preset : parameterPresets()) {
        if (preset.name == name)
            return preset;
    }
    throw std::invalid_argument("no parameter preset named " + name);
}

}  // namespace fractalume::bench
