// How a picture is fitted into a frame of another shape, as --fit names it: whole with black bars
// (contain), filling the frame with its overflow cut off (cover), or pulled to the frame's shape
// (stretch).
#pragma once

#include <string>

namespace fractalume::tool {

enum class FitMode { Contain, Cover, Stretch };

// The mode every command fits pictures with unless told otherwise.
constexpr FitMode kDefaultFitMode = FitMode::Contain;

// "contain", "cover" or "stretch"; throws a usage CommandError naming the three otherwise.
FitMode parseFitMode(const std::string& text);
std::string fitModeName(FitMode mode);

}  // namespace fractalume::tool
