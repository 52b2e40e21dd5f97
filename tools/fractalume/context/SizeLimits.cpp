#include "tools/fractalume/context/SizeLimits.h"

#include <algorithm>
#include <fstream>
#include <string>

#include "host/GlApi.h"
#include "tools/fractalume/cli/CommandError.h"

namespace fractalume::tool {

// What the kernel says can still be had without swapping; 0 when it cannot be read.
unsigned long long availableMemoryBytes() {
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    unsigned long long kilobytes = 0;
    std::string unit;
    while (meminfo >> key >> kilobytes >> unit) {
        if (key == "MemAvailable:")
            return kilobytes * 1024ull;
    }
    return 0;
}

namespace {
// Frames that may be alive at once: the input, the host framebuffers and pixel buffers of the
// readback ring, the effect's two feedback targets, and the frames queued for the encoders.
constexpr unsigned long long kFramesInFlight = 16;

// An input file's size that cannot be taken is a failure of that file; a size asked for on the
// command line is a usage mistake.
CommandError sizeRefused(FrameSize size, const std::string& inputFile, const std::string& why) {
    const std::string text = std::to_string(size.width) + "x" + std::to_string(size.height);
    if (inputFile.empty())
        return usageError("size " + text + " " + why);
    return CommandError("cannot read '" + inputFile + "': its size " + text + " " + why);
}

std::string gibibytes(unsigned long long bytes) {
    return std::to_string((bytes + (1ull << 29)) >> 30);
}
}  // namespace

void requireRenderableSize(const RenderContext& context, FrameSize size, const std::string& inputFile) {
    requireRenderableSize(context.maxTextureSize(), context.maxViewportDims(), size, inputFile);
}

void requireRenderableSizeHere(FrameSize size, const std::string& inputFile) {
    GLint maxTextureSize = 0;
    GLint viewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    requireRenderableSize(maxTextureSize, {viewport[0], viewport[1]}, size, inputFile);
}

void requireFramesFitInMemory(FrameSize size, const std::string& inputFile) {
    // Better a message now than the kernel ending the run half-way through.
    const unsigned long long needed = static_cast<unsigned long long>(std::max(size.width, 0)) *
                                      static_cast<unsigned long long>(std::max(size.height, 0)) * 4ull *
                                      kFramesInFlight;
    const unsigned long long available = availableMemoryBytes();
    if (available > 0 && needed > available)
        throw sizeRefused(size, inputFile,
                          "needs about " + gibibytes(needed) + " GiB of memory, more than the " + gibibytes(available) +
                              " GiB available");
}

void requireRenderableSize(int maxTextureSize, std::array<int, 2> viewport, FrameSize size,
                           const std::string& inputFile) {
    const int maxWidth = std::min(maxTextureSize, viewport[0]);
    const int maxHeight = std::min(maxTextureSize, viewport[1]);
    if (size.width > maxWidth || size.height > maxHeight)
        throw sizeRefused(
            size, inputFile,
            "is larger than this OpenGL allows (" + std::to_string(maxWidth) + "x" + std::to_string(maxHeight) + ")");
    requireFramesFitInMemory(size, inputFile);
}

}  // namespace fractalume::tool
