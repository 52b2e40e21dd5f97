// Small text drawn straight into an Image on the CPU, for labelling the tiles of a parameter
// sheet: stb_easy_font's quads filled as rectangles, one pixel per font unit.
#pragma once

#include <string>

#include "host/Image.h"

namespace fractalume::tool {

// Height in pixels of one line of label text.
constexpr int kLabelHeight = 12;

int labelWidth(const std::string& text);
// (x, y) is the top-left corner of the text, in image pixels from the top left.
void drawLabel(host::Image& image, int x, int y, const std::string& text, host::Rgba8 colour);

}  // namespace fractalume::tool
