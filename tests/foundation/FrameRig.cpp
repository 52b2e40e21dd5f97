#include "FrameRig.h"

#include "GlApi.h"
#include "TextureTransfer.h"

namespace fractalume::foundation {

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
    if (image.empty()) return ::testing::AssertionFailure() << "the read-back image is empty";
    if (undrawn == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << undrawn << " of " << image.width() * image.height()
                                         << " pixels not drawn; first at (" << firstX << ", " << firstY
                                         << ") from the top left: expected alpha 255, seen rgba(" << int(firstSeen.r)
                                         << ", " << int(firstSeen.g) << ", " << int(firstSeen.b) << ", "
                                         << int(firstSeen.a) << ")";
}

}  // namespace fractalume::foundation
