/*
 * Looks up a short help text for a parameter by its name in a fixed table, and gives an empty
 * string for a name that is not there.
 */
#include "frei0r/ParameterExplanations.h"

#include <utility>

namespace fractalume::frei0r {

std::string fractalumeParameterExplanation(const std::string& name) {
    // Static, and made of pointers to string literals, so calls share one table and copy only the
    // text they return.
    static const std::pair<const char*, const char*> kTable[] = {
        {"Lucy", "strength of the travelling ripple rings"},
        {"Tile Shuffle",
         "jumps the cells of a 16 × 16 grid: up/down, then sideways, then both (bands at 0.33 and 0.66)"},
        {"Hue", "hue rotation, 3 full turns over 0..1"},
        {"Beat Pulse", "zoom towards the centre, up to 1.6×"},
        {"Fly-Eye", "at rest at 0.5; below it a pulling lens, above it a pushing lens, with up to 10 × 10 tiles"},
        {"Dir Blur", "length of the radial blur"},
        {"Blur Vibe", "vibration of the blur samples"},
        {"Cell Spin", "number (3..30) and rotation of the Voronoi cells"},
        {"HBars Count", "number of horizontal bars (2..10); 0 switches them off"},
        {"HBars Level", "sideways shift of the horizontal bars"},
        {"HBars Speed", "how fast the horizontal bars swing; 0 freezes them where they are"},
        {"VBars Count", "number of vertical bars; 0 switches them off"},
        {"VBars Level", "vertical shift of the vertical bars"},
        {"VBars Speed", "how fast the vertical bars swing"},
        {"Trails", "persistence of the feedback trails (decay 0.5..0.99 per frame)"},
    };
    for (const auto& [parameter, explanation] : kTable) {
        // Compares the text, not the pointers, and exactly: "Hue" is found, "hue" runs through the
        // whole table and falls out below.
        if (name == parameter)
            return explanation;
    }
    return {};
}

}  // namespace fractalume::frei0r
