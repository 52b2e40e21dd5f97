/*
 * Keeps the table of presets, built once on first use, and finds entries in it by name. Settings
 * are plain name and value pairs; nothing here checks them against a plugin, and a wrong parameter
 * name first shows when PluginRenderer::applyPreset counts its matches.
 */
#include "bench/ParameterPresets.h"

#include <stdexcept>

namespace fractalume::bench {
namespace {

ParameterPreset with(std::string name, std::string stage, std::vector<std::pair<std::string, float>> settings) {
    return ParameterPreset{std::move(name), std::move(stage), std::move(settings)};
}

}  // namespace

const std::vector<ParameterPreset>& parameterPresets() {
    // Order and spelling matter to the summary: ResultTable takes the first preset name it is
    // given as the baseline and singles out all_stages by its name. The defaults entry has no
    // settings, so applying it resets each parameter to its declared default.
    static const std::vector<ParameterPreset> presets = {
        with("defaults", "none switched on (stages 1, 3, 4, 7 run at rest)", {}),
        with("beat", "1 Beat: zoom 1.6", {{"Beat Pulse", 1.0f}}),
        with("bars", "2 Bars: 10 + 10 bars, full level, moving",
             {{"HBars Count", 1.0f},
              {"HBars Level", 1.0f},
              {"HBars Speed", 1.0f},
              {"VBars Count", 1.0f},
              {"VBars Level", 1.0f},
              {"VBars Speed", 1.0f}}),
        with("fly_eye", "3 Fly Eye: pushing lens, 10 x 10 tiles", {{"Fly-Eye", 1.0f}}),
        with("rings", "4 Rings: full ripple", {{"Lucy", 1.0f}}),
        with("shuffle", "5 Shuffle: both-direction band", {{"Tile Shuffle", 1.0f}}),
        with("voronoi", "6 Voronoi: 30 cells, near half turn", {{"Cell Spin", 1.0f}}),
        with("dir_blur", "7 Blur: full length, no vibration", {{"Dir Blur", 1.0f}}),
        with("blur", "7 Blur: full length, vibration, hue turn",
             {{"Dir Blur", 1.0f}, {"Blur Vibe", 1.0f}, {"Hue", 0.5f}}),
        with("trails", "8 Trails: decay 0.99", {{"Trails", 1.0f}}),
        with("all_stages", "all eight stages",
             {{"Lucy", 0.8f},
              {"Tile Shuffle", 0.8f},
              {"Hue", 0.3f},
              {"Beat Pulse", 0.5f},
              {"Fly-Eye", 0.8f},
              {"Dir Blur", 0.7f},
              {"Blur Vibe", 0.6f},
              {"Cell Spin", 0.7f},
              {"HBars Count", 0.5f},
              {"HBars Level", 0.5f},
              {"HBars Speed", 0.5f},
              {"VBars Count", 0.5f},
              {"VBars Level", 0.5f},
              {"VBars Speed", 0.5f},
              {"Trails", 0.8f}}),
    };
    return presets;
}

// The match is exact and case-sensitive, and an unknown name throws rather than falling back to
// the defaults. The returned reference points into the static table, so it stays valid while the
// program runs.
const ParameterPreset& presetNamed(const std::string& name) {
    for (const ParameterPreset& preset : parameterPresets()) {
        if (preset.name == name)
            return preset;
    }
    throw std::invalid_argument("no parameter preset named " + name);
}

}  // namespace fractalume::bench
