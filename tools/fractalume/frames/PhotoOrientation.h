// The EXIF orientation of a JPEG: how its stored pixels are to be turned and mirrored to stand as
// the camera saw them. A phone held upright stores the picture on its side with orientation 6
// (turn a quarter clockwise). Read with libexif.
#pragma once

#include <string>

#include "host/Image.h"
#include "tools/fractalume/cli/ArgumentValues.h"

namespace fractalume::tool {

// 1 to 8 as EXIF numbers them; 1 (as stored) when the file has no orientation or an invalid one.
int jpegOrientation(const std::string& path);

// The size of the picture once oriented: width and height trade places for 5 to 8.
FrameSize orientedSize(FrameSize stored, int orientation);

// The picture turned and mirrored as the orientation says.
host::Image orientedImage(const host::Image& stored, int orientation);

}  // namespace fractalume::tool
