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
bool encode(std::FILE* file, const FramePixels& frame, png_bytep* rows, bool opaque) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_init_io(png, file);
    // Run-length matching after the "sub" filter: about half the time of zlib's level 1 search
    // on busy frames, for files about the same size.
    png_set_compression_level(png, Z_BEST_SPEED);
    png_set_compression_strategy(png, Z_RLE);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_IHDR(png, info, static_cast<png_uint_32>(frame.width), static_cast<png_uint_32>(frame.height), 8,
                 opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    // An opaque frame is stored without its alpha bytes: a quarter less to compress.
    if (opaque) png_set_filler(png, 0, PNG_FILLER_AFTER);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool isOpaque(const FramePixels& frame) {
    const std::uint8_t* bytes = frame.bytes.data();
    std::uint8_t all = 255;
    for (std::size_t i = 3; i < frame.bytes.size(); i += 4) all &= bytes[i];
    return all == 255;
}

}  // namespace

void writePngFile(const FramePixels& frame, const std::string& path) {
    TemporaryFile temporary(path);
    std::FILE* file = std::fopen(temporary.path().c_str(), "wb");
    if (!file) throw CommandError("cannot write '" + path + "': " + std::strerror(errno));
    std::vector<png_bytep> rows(static_cast<std::size_t>(frame.height));
    for (int y = 0; y < frame.height; ++y) rows[static_cast<std::size_t>(y)] = const_cast<png_bytep>(frame.rowFromTop(y));
    const bool encoded = encode(file, frame, rows.data(), isOpaque(frame));
    const bool flushed = std::fflush(file) == 0 && !std::ferror(file);
    const int savedErrno = errno;
    const bool closed = std::fclose(file) == 0;
    if (!encoded) throw CommandError("cannot write '" + path + "': PNG encoding failed");
    if (!flushed || !closed) throw CommandError("cannot write '" + path + "': " + std::strerror(savedErrno));
    temporary.commit();
}

}  // namespace fractalume::tool
