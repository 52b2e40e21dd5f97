// Reading and writing image files. Loading takes PNG or JPEG (anything stb_image decodes) into an
// RGBA8 Image; saving writes PNG with the one encoder of PngWriter.h through an AtomicFile, so a
// failed save never leaves a partial file or harms an existing one. Errors are one line naming
// the file and the reason.
#pragma once

#include <string>

#include "host/Expected.h"
#include "host/Image.h"

namespace fractalume::host {

struct ImageSize {
    int width = 0;
    int height = 0;
};

// The size an image file's header states, read without decoding the pixels, so that a size too
// large to accept can be refused before any memory is spent on it.
Expected<ImageSize> readImageSize(const std::string& path);
Expected<Image> loadImage(const std::string& path);
Outcome savePng(const Image& image, const std::string& path);

}  // namespace fractalume::host
