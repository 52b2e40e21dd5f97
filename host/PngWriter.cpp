/*
 * Encodes 8-bit RGBA rows as a PNG held in memory and, on request, writes it through an
 * AtomicFile. encodePng() picks RGB or RGBA, filters the rows into a per-thread buffer, then lays
 * signature, IHDR, IDAT and IEND one after another into a buffer sized for the worst case. Each
 * chunk's data is placed first and sealed afterwards, because its length and CRC depend on it. The
 * buffer is finally cut to the bytes used.
 */
#include "host/PngWriter.h"

#include <libdeflate.h>

#include <algorithm>
#include <iterator>
#include <memory>

namespace fractalume::host {
namespace {

constexpr int kCompressionLevel = 1;
constexpr std::uint8_t kSubFilter = 1;
constexpr std::uint8_t kColourTypeRgb = 2;
constexpr std::uint8_t kColourTypeRgba = 6;
constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// A chunk's length field, its type and its CRC.
constexpr std::size_t kChunkOverhead = 12;
constexpr std::size_t kHeaderDataBytes = 13;

struct CompressorDeleter {
    void operator()(libdeflate_compressor* compressor) const { libdeflate_free_compressor(compressor); }
};

// Per encoding thread: the compressor and the filtered rows, kept from picture to picture.
struct EncoderScratch {
    // Allocation can fail and leave this null, so encodePng() checks it before use.
    std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor{
        libdeflate_alloc_compressor(kCompressionLevel)};
    std::vector<std::uint8_t> filtered;
};

// ANDs the alpha bytes together: the result stays 255 only if each one is 255, and a single 254
// makes it 254.
bool isOpaque(const PixelRows& rows) {
    std::uint8_t all = 255;
    for (int y = 0; y < rows.height; ++y) {
        const std::uint8_t* row = rows.rowFromTop(y);
        for (int x = 0; x < rows.width; ++x)
            all &= row[x * 4 + 3];
    }
    return all == 255;
}

void filterRows(const PixelRows& rows, int channels, std::vector<std::uint8_t>& filtered) {
    // The extra byte holds the row's filter type: 2 RGB pixels take 2 * 3 + 1 = 7 bytes.
    const std::size_t rowBytes = static_cast<std::size_t>(rows.width) * static_cast<std::size_t>(channels) + 1;
    filtered.resize(rowBytes * static_cast<std::size_t>(rows.height));
    for (int y = 0; y < rows.height; ++y) {
        const std::uint8_t* in = rows.rowFromTop(y);
        std::uint8_t* out = filtered.data() + static_cast<std::size_t>(y) * rowBytes;
        *out++ = kSubFilter;
        // The first pixel has no left neighbour and is stored as a difference from zero. Red
        // values 10, 12, 9 become 10, 2, 253, as the subtraction wraps modulo 256.
        std::uint8_t left[4] = {0, 0, 0, 0};
        // Input always advances by 4 bytes but output by channels, so with 3 channels the alpha
        // byte is skipped.
        for (int x = 0; x < rows.width; ++x, in += 4, out += channels) {
            for (int c = 0; c < channels; ++c) {
                out[c] = static_cast<std::uint8_t>(in[c] - left[c]);
                left[c] = in[c];
            }
        }
    }
}

// PNG stores integers most significant byte first: 0x01020304 is written as 01 02 03 04 on any
// machine.
void putBigEndian(std::uint8_t* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

// Fills in the length and CRC of the chunk whose type starts at `type`, its data already in place.
void sealChunk(std::uint8_t* type, std::size_t dataBytes) {
    putBigEndian(type - 4, static_cast<std::uint32_t>(dataBytes));
    // The CRC covers the 4 type bytes and the data but not the length field. With no data, as for
    // IEND, it covers the type alone.
    putBigEndian(type + 4 + dataBytes, libdeflate_crc32(0, type, 4 + dataBytes));
}

}  // namespace

// Only a view: the image must outlive the returned rows and keep its pixels in place.
PixelRows rowsOf(const Image& image) {
    return PixelRows{image.data(), image.width(), image.height(), false};
}

Expected<std::vector<std::uint8_t>> encodePng(const PixelRows& rows) {
    if (rows.width <= 0 || rows.height <= 0 || rows.bytes == nullptr)
        return Error{"the picture is empty"};
    thread_local EncoderScratch scratch;
    if (!scratch.compressor)
        return Error{"out of memory"};
    const bool opaque = isOpaque(rows);
    filterRows(rows, opaque ? 3 : 4, scratch.filtered);
    // The largest size the compressed stream can reach, so the output can be allocated before
    // compressing and the stream written straight into it.
    const std::size_t bound = libdeflate_zlib_compress_bound(scratch.compressor.get(), scratch.filtered.size());
    // One IDAT chunk holds the whole stream, and a chunk's length is at most 2^31 - 1.
    if (bound > 0x7fffffffu)
        return Error{"the picture is too large for one PNG"};

    // 8 signature bytes, three chunks' overhead of 36 and 13 header bytes make 57, plus the bound.
    // No reallocation happens while the pointers below are in use.
    std::vector<std::uint8_t> file(sizeof kSignature + 3 * kChunkOverhead + kHeaderDataBytes + bound);
    std::uint8_t* at = file.data();
    std::copy(std::begin(kSignature), std::end(kSignature), at);
    at += sizeof kSignature;

    // Points at the chunk type, leaving 4 bytes before it for the length that sealChunk() fills
    // in.
    std::uint8_t* header = at + 4;
    std::copy_n("IHDR", 4, header);
    putBigEndian(header + 4, static_cast<std::uint32_t>(rows.width));
    putBigEndian(header + 8, static_cast<std::uint32_t>(rows.height));
    header[12] = 8;  // bits per channel
    header[13] = opaque ? kColourTypeRgb : kColourTypeRgba;
    header[14] = 0;  // deflate
    header[15] = 0;  // adaptive filtering
    header[16] = 0;  // not interlaced
    sealChunk(header, kHeaderDataBytes);
    // Steps over type, data and CRC to where the next chunk's length field begins.
    at = header + 4 + kHeaderDataBytes + 4;

    std::uint8_t* data = at + 4;
    std::copy_n("IDAT", 4, data);
    const std::size_t compressed = libdeflate_zlib_compress(scratch.compressor.get(), scratch.filtered.data(),
                                                            scratch.filtered.size(), data + 4, bound);
    // libdeflate returns 0 when the stream does not fit the space given.
    if (compressed == 0)
        return Error{"PNG compression failed"};
    sealChunk(data, compressed);
    at = data + 4 + compressed + 4;

    std::uint8_t* end = at + 4;
    std::copy_n("IEND", 4, end);
    sealChunk(end, 0);
    // The 8 bytes after end are IEND's type and CRC. Cutting here removes the unused part of the
    // bound.
    file.resize(static_cast<std::size_t>(end + 8 - file.data()));
    return file;
}

Outcome writePng(const PixelRows& rows, AtomicFile& file) {
    auto encoded = encodePng(rows);
    if (!encoded)
        return Error{"cannot write '" + file.targetPath() + "': " + encoded.error()};
    return file.write(encoded->data(), encoded->size());
}

Outcome writePngFile(const PixelRows& rows, const std::string& path) {
    auto file = AtomicFile::beside(path);
    if (!file)
        return Error{file.error()};
    // Returning before commit() leaves whatever stood at path untouched.
    if (auto written = writePng(rows, *file); !written)
        return written;
    return file->commit();
}

}  // namespace fractalume::host
