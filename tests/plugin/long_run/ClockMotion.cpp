/*
 * Runs an instance through undrawn frames, then reads back each drawn frame and compares it with
 * the one before, gathering the differences into a Motion that can be printed as one line.
 */
#include "tests/plugin/long_run/ClockMotion.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "host/TextureTransfer.h"

namespace fractalume::long_run {

std::string Motion::describe() const {
    char text[160];
    std::snprintf(text, sizeof text, "%d of %d frame pairs identical, steps %.2f to %.2f (of 255)", stillPairs, pairs,
                  smallestStep, largestStep);
    return text;
}

namespace {
// The loop is bounded by a alone, so b must hold at least as many bytes. Bytes 10, 20 against 13,
// 19 give (3 + 1) / 2 = 2.0.
double meanDifference(const host::Image& a, const host::Image& b) {
    double sum = 0.0;
    const auto& x = a.bytes();
    const auto& y = b.bytes();
    for (size_t i = 0; i < x.size(); ++i)
        sum += std::abs(static_cast<int>(x[i]) - static_cast<int>(y[i]));
    return x.empty() ? 0.0 : sum / static_cast<double>(x.size());
}
}  // namespace

Motion motionAfter(host::PluginInstance& instance, std::int64_t frames, const host::Texture& input,
                   const host::Framebuffer& output, int drawn) {
    const host::PixelRect nothing{0, 0, 0, 0};
    for (std::int64_t frame = 0; frame < frames; ++frame)
        instance.processFrame(input.name(), input.width(), input.height(), output.name(), nothing);

    Motion motion;
    host::Image previous;
    // The first frame has no predecessor: 12 drawn frames give 11 pairs, and 0 or 1 leave the
    // result all zero.
    for (int frame = 0; frame < drawn; ++frame) {
        instance.processFrame(input, output);
        host::Image current = host::readFramebuffer(output);
        if (frame > 0) {
            const double step = meanDifference(previous, current);
            // The first pair seeds the minimum, which would otherwise stay at its initial 0.0.
            motion.smallestStep = motion.pairs == 0 ? step : std::min(motion.smallestStep, step);
            motion.largestStep = std::max(motion.largestStep, step);
            motion.stillPairs += current.bytes() == previous.bytes() ? 1 : 0;
            ++motion.pairs;
        }
        previous = std::move(current);
    }
    return motion;
}

}  // namespace fractalume::long_run
