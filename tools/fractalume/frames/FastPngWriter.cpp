/*
 * Encodes one frame as a PNG in memory and writes it to a temporary file. The pixels are checked
 * for transparency, filtered row by row, compressed in one call and wrapped in three chunks:
 * header, data and end. The buffers belong to the calling thread and keep their capacity between
 * frames, so threads share none of them and need no lock.
 */
#include "tools/fractalume/frames/FastPngWriter.h"

#include <libdeflate.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "tools/fractalume/cli/CommandError.h"
#include "tools/fractalume/system/TemporaryFile.h"

namespace fractalume::tool {
namespace {

constexpr int kCompressionLevel = 1;
constexpr std::uint8_t kSubFilter = 1;
constexpr std::uint8_t kColourTypeRgb = 2;
constexpr std::uint8_t kColourTypeRgba = 6;

struct CompressorDeleter {
    void operator()(libdeflate_compressor* compressor) const { libdeflate_free_compressor(compressor); }
};

// Per encoder thread: the compressor and the scratch buffers, kept from frame to frame.
struct EncoderScratch {
    std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor{
        libdeflate_alloc_compressor(kCompressionLevel)};
    std::vector<std::uint8_t> filtered;
    std::vector<std::uint8_t> compressed;
};

// ANDs every alpha byte together: the result stays 255 only if each one is 255, since a single 254
// clears a bit for good. There is no early exit.
bool isOpaque(const FramePixels& frame) {
    std::uint8_t all = 255;
    for (std::size_t i = 3; i < frame.bytes.size(); i += 4)
        all &= frame.bytes[i];
    return all == 255;
}

void filterRows(const FramePixels& frame, int channels, std::vector<std::uint8_t>& filtered) {
    // Each row starts with one extra byte naming its filter, so an RGB row 100 pixels wide takes
    // 301 bytes.
    const std::size_t rowBytes = static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(channels) + 1;
    filtered.resize(rowBytes * static_cast<std::size_t>(frame.height));
    for (int y = 0; y < frame.height; ++y) {
        const std::uint8_t* in = frame.rowFromTop(y);
        std::uint8_t* out = filtered.data() + static_cast<std::size_t>(y) * rowBytes;
        *out++ = kSubFilter;
        // Starts at zero for each row, since the first pixel has no left neighbour. Differences
        // wrap modulo 256, which the decoder undoes by adding: red values 10, 13, 11 are stored as
        // 10, 3, 254.
        std::uint8_t left[4] = {0, 0, 0, 0};
        // The input always advances four bytes, the output by the channels kept, so with three
        // channels alpha is skipped.
        for (int x = 0; x < frame.width; ++x, in += 4, out += channels) {
            for (int c = 0; c < channels; ++c) {
                out[c] = static_cast<std::uint8_t>(in[c] - left[c]);
                left[c] = in[c];
            }
        }
    }
}

// PNG stores its integers with the high byte first: 800 becomes 0, 0, 3, 32.
void putBigEndian(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<std::uint8_t>(value >> shift));
}

bool writeChunk(std::FILE* file, const char type[4], const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> header;
    putBigEndian(header, static_cast<std::uint32_t>(size));
    header.insert(header.end(), type, type + 4);
    // The checksum covers the chunk's type and data but not its length, so it starts from the
    // type.
    std::uint32_t crc = libdeflate_crc32(0, type, 4);
    // libdeflate answers a null buffer with the initial value 0, not the running CRC.
    if (size > 0)
        crc = libdeflate_crc32(crc, data, size);
    std::vector<std::uint8_t> trailer;
    putBigEndian(trailer, crc);
    return std::fwrite(header.data(), 1, header.size(), file) == header.size() &&
           (size == 0 || std::fwrite(data, 1, size, file) == size) &&
           std::fwrite(trailer.data(), 1, trailer.size(), file) == trailer.size();
}

}  // namespace

void writePngFile(const FramePixels& frame, const std::string& path) {
    // The commit is reached only once the whole file has been written; an exception skips it.
    TemporaryFile temporary(path);
    writePngFile(frame, temporary);
    temporary.commit();
}

void writePngFile(const FramePixels& frame, const TemporaryFile& temporary) {
    const std::string& path = temporary.targetPath();
    thread_local EncoderScratch scratch;
    if (!scratch.compressor)
        throw CommandError("cannot write '" + path + "': out of memory");
    const bool opaque = isOpaque(frame);
    // The channel count here must agree with the colour type put in the header below, or a reader
    // would split the rows wrongly.
    filterRows(frame, opaque ? 3 : 4, scratch.filtered);
    // Sized for the worst case, so the compressor has room for any input. It returns the bytes
    // actually used, and only those are written; zero means the output did not fit.
    scratch.compressed.resize(libdeflate_zlib_compress_bound(scratch.compressor.get(), scratch.filtered.size()));
    const std::size_t compressedSize =
        libdeflate_zlib_compress(scratch.compressor.get(), scratch.filtered.data(), scratch.filtered.size(),
                                 scratch.compressed.data(), scratch.compressed.size());
    if (compressedSize == 0)
        throw CommandError("cannot write '" + path + "': PNG compression failed");

    std::vector<std::uint8_t> header;
    putBigEndian(header, static_cast<std::uint32_t>(frame.width));
    putBigEndian(header, static_cast<std::uint32_t>(frame.height));
    header.push_back(8);  // bits per channel
    header.push_back(opaque ? kColourTypeRgb : kColourTypeRgba);
    header.push_back(0);  // deflate
    header.push_back(0);  // adaptive filtering
    header.push_back(0);  // not interlaced

    std::FILE* file = std::fopen(temporary.path().c_str(), "wb");
    if (!file)
        throw CommandError("cannot write '" + path + "': " + std::strerror(errno));
    static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // The chain stops at the first write that fails, so no chunk follows a broken one.
    bool ok = std::fwrite(kSignature, 1, sizeof kSignature, file) == sizeof kSignature &&
              writeChunk(file, "IHDR", header.data(), header.size()) &&
              writeChunk(file, "IDAT", scratch.compressed.data(), compressedSize) &&
              writeChunk(file, "IEND", nullptr, 0);
    // The call stands before "&& ok" so that it runs even after a failed write. Flushing here
    // brings out errors in buffered data while errno can still be saved, before fclose may change
    // it.
    ok = std::fflush(file) == 0 && ok;
    const int savedErrno = errno;
    ok = std::fclose(file) == 0 && ok;
    if (!ok)
        throw CommandError("cannot write '" + path + "': " + std::strerror(savedErrno ? savedErrno : EIO));
}

}  // namespace fractalume::tool
