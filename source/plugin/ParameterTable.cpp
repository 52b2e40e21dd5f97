#include "source/plugin/ParameterTable.h"

namespace fractalume {

const ParameterDescription kParameterTable[kParameterCount] = {
    {"Lucy", "uDepthRings"},
    {"Tile Shuffle", "uTileShuffle"},
    {"Hue", "uHue"},
    {"Beat Pulse", "uBeat"},
    {"Fly-Eye", "uFly"},
    {"Dir Blur", "uDirBlur"},
    {"Blur Vibe", "uBlurVibe"},
    {"Cell Spin", "uCellSpin"},
    {"HBars Count", "uHBarsCount"},
    {"HBars Level", "uHBarsLevel"},
    {"HBars Speed", "uHBarsSpeed"},
    {"VBars Count", "uVBarsCount"},
    {"VBars Level", "uVBarsLevel"},
    {"VBars Speed", "uVBarsSpeed"},
    {"Trails", "uTrails"},
};

}  // namespace fractalume
