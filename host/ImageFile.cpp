/*
 * Paths are examined with stat before anything is opened, so that a missing file, a folder or an
 * empty file gets its own message and stb judges just the contents. Reading a size looks at the
 * header alone, while loading reads the whole file into memory, decodes it from there and copies
 * the pixels into an Image. Saving checks its arguments and hands the rows to the PNG writer.
 */
#include "host/ImageFile.h"

#include <stb_image.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "host/PngWriter.h"

namespace fractalume::host {
namespace {

std::string quoted(const std::string& path) {
    return "'" + path + "'";
}

// stb leaves its reason empty for some damaged files (a PNG that ends after its header).
std::string failureReason(const char* fallback) {
    // The reason is stb's latest one, so this must be called before another stb call can replace
    // it.
    const char* why = stbi_failure_reason();
    return why != nullptr && *why != '\0' ? why : fallback;
}

// stb refuses, already at the header, a picture of more than 1 GiB, and then names no reason
// but "unknown image type". A PNG states its size in its first chunk; read it there so that the
// refusal can say what the file claims.
bool pngHeaderSize(const std::string& path, ImageSize& size) {
    // 24 bytes reach exactly to the end of the height: 8 of signature, 4 of chunk length, 4 of
    // chunk type at 12, then the width at 16 and the height at 20.
    unsigned char header[24] = {};
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    const size_t got = std::fread(header, 1, sizeof header, file);
    std::fclose(file);
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (got != sizeof header || std::memcmp(header, kSignature, 8) != 0 || std::memcmp(header + 12, "IHDR", 4) != 0)
        return false;
    // Bytes are widened to unsigned before shifting, as a byte of 0x80 or more shifted by 24 would
    // not fit an int. The bytes 00 00 07 80 give 7 * 256 + 128 = 1920.
    const auto bigEndian = [&](int at) {
        return (std::uint32_t{header[at]} << 24) | (std::uint32_t{header[at + 1]} << 16) |
               (std::uint32_t{header[at + 2]} << 8) | std::uint32_t{header[at + 3]};
    };
    const std::uint32_t width = bigEndian(16), height = bigEndian(20);
    // PNG allows up to 2^31 - 1 on a side.
    if (width == 0 || height == 0 || width > INT32_MAX || height > INT32_MAX)
        return false;
    size = ImageSize{static_cast<int>(width), static_cast<int>(height)};
    return true;
}

}  // namespace

Expected<ImageSize> readImageSize(const std::string& path) {
    // Built before the system calls, so that no work comes between a failure and the reading of
    // errno.
    const std::string prefix = "cannot read image " + quoted(path) + ": ";
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return Error{prefix + std::strerror(errno)};
    if (!S_ISREG(info.st_mode))
        return Error{prefix + (S_ISDIR(info.st_mode) ? "it is a folder" : "not a regular file")};
    if (info.st_size == 0)
        return Error{prefix + "the file is empty"};
    ImageSize size;
    int channels = 0;
    // The PNG header is tried when stb refuses the file, so a size returned here does not promise
    // that loadImage() can decode the picture.
    if (!stbi_info(path.c_str(), &size.width, &size.height, &channels) && !pngHeaderSize(path, size))
        return Error{prefix + "not a readable PNG or JPEG image (" + failureReason("unknown format") + ")"};
    return size;
}

Expected<Image> loadImage(const std::string& path) {
    const std::string prefix = "cannot read image " + quoted(path) + ": ";
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return Error{prefix + std::strerror(errno)};
    if (S_ISDIR(info.st_mode))
        return Error{prefix + "it is a folder"};
    // Tested before opening, because opening a named pipe would block until something writes to
    // it.
    if (!S_ISREG(info.st_mode))
        return Error{prefix + "not a regular file"};
    if (info.st_size == 0)
        return Error{prefix + "the file is empty"};

    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return Error{prefix + std::strerror(errno)};
    std::vector<unsigned char> contents(static_cast<size_t>(info.st_size));
    // The file may have shrunk since stat; got is what was really read, and the buffer is cut to
    // it so that stb sees no made-up zero bytes at the end.
    const size_t got = std::fread(contents.data(), 1, contents.size(), file);
    const bool readFailed = std::ferror(file) != 0;
    std::fclose(file);
    if (readFailed)
        return Error{prefix + "read error"};
    contents.resize(got);
    if (contents.empty())
        return Error{prefix + "the file is empty"};
    // stb takes the length as an int, so a larger size would not survive the cast below.
    if (contents.size() > static_cast<size_t>(INT32_MAX))
        return Error{prefix + "the file is too large"};

    int width = 0, height = 0, channels = 0;
    // The final 4 makes stb deliver RGBA whatever the file holds; channels receives the file's own
    // count. That fixes the size of the copy below at width * height * 4 bytes.
    unsigned char* pixels =
        stbi_load_from_memory(contents.data(), static_cast<int>(contents.size()), &width, &height, &channels, 4);
    if (!pixels)
        return Error{prefix + "not a readable PNG or JPEG image (" + failureReason("its image data is missing") + ")"};
    Image image(width, height);
    std::memcpy(image.data(), pixels, static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    // The buffer belongs to stb and is released once the Image has its own copy.
    stbi_image_free(pixels);
    return image;
}

Outcome savePng(const Image& image, const std::string& path) {
    // The path is checked first, since the next message quotes it.
    if (path.empty())
        return Error{"cannot write an image: no file name given"};
    if (image.empty())
        return Error{"cannot write " + quoted(path) + ": the image is empty"};
    return writePngFile(rowsOf(image), path);
}

}  // namespace fractalume::host
