/*
 * Both picture classes keep their pixels in one flat array, four elements to a pixel and row after
 * row, so pixel access is index arithmetic and a flip is a swap of whole rows. The byte and float
 * versions share the size and flip helpers and differ in element type.
 */
#include "host/Image.h"

#include <algorithm>
#include <cstring>

namespace fractalume::host {
namespace {

// Each side is widened before multiplying, since 50000 x 50000 is already more than an int holds.
// The sign test also keeps two negative sides from giving a positive count.
size_t pixelCount(int width, int height) {
    return width > 0 && height > 0 ? static_cast<size_t>(width) * static_cast<size_t>(height) : 0;
}

template <typename Element>
void flipRows(std::vector<Element>& elements, int width, int height) {
    const size_t rowLength = static_cast<size_t>(width) * 4;
    // Rows are swapped from the outside in: with height 5, rows 0 and 4, then 1 and 3, while row 2
    // stays. A height of 0 or 1 does nothing.
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        std::swap_ranges(elements.begin() + static_cast<std::ptrdiff_t>(top * rowLength),
                         elements.begin() + static_cast<std::ptrdiff_t>((top + 1) * rowLength),
                         elements.begin() + static_cast<std::ptrdiff_t>(bottom * rowLength));
    }
}

}  // namespace

// Sides are clamped one by one, so Image(-1, 5) is 0 wide, 5 high and holds no bytes.
Image::Image(int width, int height, Rgba8 fill)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), bytes_(pixelCount(width, height) * 4) {
    for (size_t i = 0; i < bytes_.size(); i += 4) {
        bytes_[i] = fill.r;
        bytes_[i + 1] = fill.g;
        bytes_[i + 2] = fill.b;
        bytes_[i + 3] = fill.a;
    }
}

// x must be in 0 to width - 1 and y in 0 to height - 1; neither is checked. In a picture 10 wide,
// pixel (2, 1) starts at byte (1 * 10 + 2) * 4 = 48.
Rgba8 Image::pixel(int x, int y) const {
    const std::uint8_t* p =
        &bytes_[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4];
    return Rgba8{p[0], p[1], p[2], p[3]};
}

void Image::setPixel(int x, int y, Rgba8 colour) {
    std::uint8_t* p = &bytes_[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4];
    p[0] = colour.r;
    p[1] = colour.g;
    p[2] = colour.b;
    p[3] = colour.a;
}

Image Image::flippedVertically() const {
    Image flipped = *this;
    flipRows(flipped.bytes_, width_, height_);
    return flipped;
}

FloatImage::FloatImage(int width, int height, RgbaF fill)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), values_(pixelCount(width, height) * 4) {
    for (size_t i = 0; i < values_.size(); i += 4) {
        values_[i] = fill.r;
        values_[i + 1] = fill.g;
        values_[i + 2] = fill.b;
        values_[i + 3] = fill.a;
    }
}

RgbaF FloatImage::pixel(int x, int y) const {
    const float* p = &values_[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4];
    return RgbaF{p[0], p[1], p[2], p[3]};
}

// Takes the same coordinate range as pixel(), also unchecked.
void FloatImage::setPixel(int x, int y, RgbaF colour) {
    float* p = &values_[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4];
    p[0] = colour.r;
    p[1] = colour.g;
    p[2] = colour.b;
    p[3] = colour.a;
}

FloatImage FloatImage::flippedVertically() const {
    FloatImage flipped = *this;
    flipRows(flipped.values_, width_, height_);
    return flipped;
}

}  // namespace fractalume::host
