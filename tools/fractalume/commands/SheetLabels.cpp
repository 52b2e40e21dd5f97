/*
 * Draws label text by asking stb_easy_font for quads and filling each one as a block of pixels.
 * Both functions hand the library a copy of the text, because it takes a non-const char pointer.
 */
#include "tools/fractalume/commands/SheetLabels.h"

#include <algorithm>
#include <cmath>
#include <vector>

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#include <stb_easy_font.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace fractalume::tool {
namespace {

// Matches the 16-byte vertex stb_easy_font writes: three floats, then four colour bytes. Changing
// the layout would misread its output.
struct FontVertex {
    float x, y, z;
    unsigned char colour[4];
};

}  // namespace

int labelWidth(const std::string& text) {
    std::string copy = text;
    return stb_easy_font_width(copy.data());
}

void drawLabel(host::Image& image, int x, int y, const std::string& text, host::Rgba8 colour) {
    std::string copy = text;
    // Room for 80 vertices (1280 bytes) per character plus a reserve, so even empty text has a
    // buffer.
    std::vector<FontVertex> vertices(copy.size() * 80 + 64);
    const int quads = stb_easy_font_print(static_cast<float>(x), static_cast<float>(y), copy.data(), nullptr,
                                          vertices.data(), static_cast<int>(vertices.size() * sizeof(FontVertex)));
    for (int q = 0; q < quads; ++q) {
        // Four vertices make a quad; corners 0 and 2 are opposite, enough to give the rectangle.
        const FontVertex* corner = &vertices[static_cast<size_t>(q) * 4];
        // Clamping to the image clips labels that run over an edge; x1 and y1 are exclusive.
        const int x0 = std::max(0, static_cast<int>(std::lround(std::min(corner[0].x, corner[2].x))));
        const int x1 = std::min(image.width(), static_cast<int>(std::lround(std::max(corner[0].x, corner[2].x))));
        const int y0 = std::max(0, static_cast<int>(std::lround(std::min(corner[0].y, corner[2].y))));
        const int y1 = std::min(image.height(), static_cast<int>(std::lround(std::max(corner[0].y, corner[2].y))));
        for (int py = y0; py < y1; ++py)
            for (int px = x0; px < x1; ++px)
                image.setPixel(px, py, colour);
    }
}

}  // namespace fractalume::tool
