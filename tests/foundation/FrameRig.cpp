/*
 * Gives a test one input texture and one framebuffer of the same size, runs a plugin instance over
 * them and judges the pixels that come back. The usual order is create, render, readBack, then one
 * of the two image checks. The checks depend on render clearing the target to alpha 0 first: a
 * pixel the plugin leaves alone keeps that alpha and is told apart from a drawn one, which is
 * opaque.
 */
#include "tests/foundation/FrameRig.h"

#include <string>

#include "host/GlApi.h"
#include "host/TextureTransfer.h"

namespace fractalume::foundation {
namespace {

std::string describe(host::Rgba8 c) {
    return "rgba(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ", " +
           std::to_string(c.a) + ")";
}

}  // namespace

// The first GL object that fails ends the creation, and its error is handed on. A framebuffer
// already made is then released by its own destructor.
host::Expected<FrameRig> FrameRig::create(int width, int height) {
    auto target = host::Framebuffer::create(width, height);
    if (!target) return host::Error{target.error()};
    auto input = host::makeUvTexture(width, height);
    if (!input) return host::Error{input.error()};
    return FrameRig(std::move(target).value(), std::move(input).value());
}

FFResult FrameRig::render(host::PluginInstance& instance) const {
    target_.bind();
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    return instance.processFrame(input_, target_);
}

host::Image FrameRig::readBack() const { return host::readFramebuffer(target_); }

::testing::AssertionResult EveryPixelDrawn(const host::Image& image) {
    // The scan covers the whole image, so the message can give the total, while the position and
    // colour of only the first miss are kept, in row order from the top.
    int undrawn = 0;
    int firstX = -1, firstY = -1;
    host::Rgba8 firstSeen;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const host::Rgba8 seen = image.pixel(x, y);
            if (seen.a == 255) continue;
            if (undrawn++ == 0) {
                firstX = x;
                firstY = y;
                firstSeen = seen;
            }
        }
    }
    // An image without pixels also leaves the count at 0, so it has to be turned down before the
    // success test below.
    if (image.empty()) return ::testing::AssertionFailure() << "the read-back image is empty";
    if (undrawn == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << undrawn << " of " << image.width() * image.height()
                                         << " pixels not drawn; first at (" << firstX << ", " << firstY
                                         << ") from the top left: expected alpha 255, seen " << describe(firstSeen);
}

::testing::AssertionResult SamePicture(const host::Image& expected, const host::Image& seen) {
    // Sizes are compared first because the loops below use coordinates from one image to read the
    // other.
    if (expected.width() != seen.width() || expected.height() != seen.height()) {
        return ::testing::AssertionFailure() << "size " << seen.width() << "x" << seen.height() << ", expected "
                                             << expected.width() << "x" << expected.height();
    }
    int differing = 0;
    int firstX = -1, firstY = -1;
    for (int y = 0; y < seen.height(); ++y) {
        for (int x = 0; x < seen.width(); ++x) {
            if (seen.pixel(x, y) == expected.pixel(x, y)) continue;
            if (differing++ == 0) {
                firstX = x;
                firstY = y;
            }
        }
    }
    if (differing == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << differing << " pixels differ; first at (" << firstX << ", " << firstY
                                         << ") from the top left: expected " << describe(expected.pixel(firstX, firstY))
                                         << ", seen " << describe(seen.pixel(firstX, firstY));
}

}  // namespace fractalume::foundation
