// A rectangle of pixels in GL window coordinates: (x, y) is the lower-left corner, y grows
// upwards, as glViewport, glScissor and glReadPixels take it.
#pragma once

namespace fractalume::host {

struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const PixelRect& other) const {
        return x == other.x && y == other.y && width == other.width && height == other.height;
    }
};

// The same rectangle given by its top-left corner, with y counted down from the top row of a
// surface that is surfaceHeight pixels tall (the way images in memory are addressed).
inline PixelRect glRectFromTopLeft(int x, int yFromTop, int width, int height, int surfaceHeight) {
    return PixelRect{x, surfaceHeight - yFromTop - height, width, height};
}

}  // namespace fractalume::host
