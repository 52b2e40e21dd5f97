// Pictures in memory, stored top row first: pixel (0, 0) is the top-left corner, the way image
// files and people see them. GL stores textures bottom row first; TextureTransfer.h converts.
#pragma once

#include <cstdint>
#include <vector>

namespace fractalume::host {

struct Rgba8 {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;

    bool operator==(const Rgba8& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const Rgba8& o) const { return !(*this == o); }
};

struct RgbaF {
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 1.0f;
};

// Width * height RGBA pixels of 8 bits per channel.
class Image {
public:
    Image() = default;
    Image(int width, int height, Rgba8 fill = {});

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return width_ <= 0 || height_ <= 0; }

    Rgba8 pixel(int x, int y) const;
    void setPixel(int x, int y, Rgba8 colour);

    // Four bytes per pixel, rows top first, no padding.
    std::uint8_t* data() { return bytes_.data(); }
    const std::uint8_t* data() const { return bytes_.data(); }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

    Image flippedVertically() const;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> bytes_;
};

// Width * height RGBA pixels of 32-bit floats.
class FloatImage {
public:
    FloatImage() = default;
    FloatImage(int width, int height, RgbaF fill = {});

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return width_ <= 0 || height_ <= 0; }

    RgbaF pixel(int x, int y) const;
    void setPixel(int x, int y, RgbaF colour);

    // Four floats per pixel, rows top first, no padding.
    float* data() { return values_.data(); }
    const float* data() const { return values_.data(); }

    FloatImage flippedVertically() const;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<float> values_;
};

}  // namespace fractalume::host
