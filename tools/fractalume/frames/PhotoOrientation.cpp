#include "tools/fractalume/frames/PhotoOrientation.h"

#include <libexif/exif-data.h>
#include <libexif/exif-loader.h>

#include <memory>

namespace fractalume::tool {

int jpegOrientation(const std::string& path) {
    const std::unique_ptr<ExifLoader, void (*)(ExifLoader*)> loader(exif_loader_new(), exif_loader_unref);
    if (!loader)
        return 1;
    // The loader reads the file only as far as its EXIF block.
    exif_loader_write_file(loader.get(), path.c_str());
    const std::unique_ptr<ExifData, void (*)(ExifData*)> data(exif_loader_get_data(loader.get()), exif_data_unref);
    if (!data)
        return 1;
    ExifEntry* entry = exif_content_get_entry(data->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
    if (!entry || entry->format != EXIF_FORMAT_SHORT || entry->components < 1 || entry->size < 2)
        return 1;
    const int orientation = exif_get_short(entry->data, exif_data_get_byte_order(data.get()));
    return orientation >= 1 && orientation <= 8 ? orientation : 1;
}

FrameSize orientedSize(FrameSize stored, int orientation) {
    return orientation >= 5 ? FrameSize{stored.height, stored.width} : stored;
}

host::Image orientedImage(const host::Image& stored, int orientation) {
    if (orientation <= 1 || orientation > 8)
        return stored;
    const int w = stored.width(), h = stored.height();
    const FrameSize size = orientedSize(FrameSize{w, h}, orientation);
    host::Image oriented(size.width, size.height);
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x) {
            // The stored pixel that shows at (x, y), counted from the top left.
            int sx = x, sy = y;
            switch (orientation) {
            case 2:  // mirrored left to right
                sx = w - 1 - x;
                break;
            case 3:  // turned half round
                sx = w - 1 - x, sy = h - 1 - y;
                break;
            case 4:  // mirrored top to bottom
                sy = h - 1 - y;
                break;
            case 5:  // mirrored across the diagonal from the top left
                sx = y, sy = x;
                break;
            case 6:  // to be turned a quarter clockwise
                sx = y, sy = h - 1 - x;
                break;
            case 7:  // mirrored across the diagonal from the top right
                sx = w - 1 - y, sy = h - 1 - x;
                break;
            case 8:  // to be turned a quarter anticlockwise
                sx = w - 1 - y, sy = x;
                break;
            default:
                break;
            }
            oriented.setPixel(x, y, stored.pixel(sx, sy));
        }
    return oriented;
}

}  // namespace fractalume::tool
