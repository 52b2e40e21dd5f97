/*
 * Defines the table that pairs each parameter's host name and default with its shader uniform.
 */
#include "source/plugin/ParameterTable.h"

namespace fractalume {

// Rows carry no index, so their order must match ParameterIndex. Fly-Eye starts at 0.5, the centre
// of its dead zone.
const ParameterDescription kParameterTable[kParameterCount] = {
    {"Lucy", 0.0f, "uDepthRings"},
    {"Tile Shuffle", 0.0f, "uTileShuffle"},
    {"Hue", 0.0f, "uHue"},
    {"Beat Pulse", 0.0f, "uBeat"},
    {"Fly-Eye", 0.5f, "uFly"},
    {"Dir Blur", 0.0f, "uDirBlur"},
    {"Blur Vibe", 0.0f, "uBlurVibe"},
    {"Cell Spin", 0.0f, "uCellSpin"},
    {"HBars Count", 0.0f, "uHBarsCount"},
    {"HBars Level", 0.0f, "uHBarsLevel"},
    {"HBars Speed", 0.0f, "uHBarsSpeed"},
    {"VBars Count", 0.0f, "uVBarsCount"},
    {"VBars Level", 0.0f, "uVBarsLevel"},
    {"VBars Speed", 0.0f, "uVBarsSpeed"},
    {"Trails", 0.0f, "uTrails"},
};

}  // namespace fractalume
