#include "FastPngWriter.h"

#include <png.h>
#include <zlib.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include "CommandError.h"
#include "TemporaryFile.h"

namespace fractalume::tool {
namespace {

// Kept free of objects with destructors: libpng reports errors by longjmp.
bool encode(std::FILE* file, const FramePixels& frame, png_bytep* rows) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_init_io(png, file);
    png_set_compression_level(png, Z_BEST_SPEED);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_IHDR(png, info, static_cast<png_uint_32>(frame.width), static_cast<png_uint_32>(frame.height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

void writePngFile(const FramePixels& frame, const std::string& path) {
    TemporaryFile temporary(path);
    std::FILE* file = std::fopen(temporary.path().c_str(), "wb");
    if (!file) throw CommandError("cannot write '" + path + "': " + std::strerror(errno));
    std::vector<png_bytep> rows(static_cast<std::size_t>(frame.height));
    for (int y = 0; y < frame.height; ++y) rows[static_cast<std::size_t>(y)] = const_cast<png_bytep>(frame.rowFromTop(y));
    const bool encoded = encode(file, frame, rows.data());
    const bool flushed = std::fflush(file) == 0 && !std::ferror(file);
    const int savedErrno = errno;
    const bool closed = std::fclose(file) == 0;
    if (!encoded) throw CommandError("cannot write '" + path + "': PNG encoding failed");
    if (!flushed || !closed) throw CommandError("cannot write '" + path + "': " + std::strerror(savedErrno));
    temporary.commit();
}

}  // namespace fractalume::tool
