/*
 * Gives plugin tests a framebuffer and an input texture of the same size to draw one frame and
 * read it back. Callers need a current GL context, and call render() before readBack().
 */
#include "tests/plugin/foundation/FrameRig.h"

#include <optional>

#include "host/GlApi.h"
#include "host/TextureTransfer.h"

namespace fractalume::foundation {
host::Expected<FrameRig> FrameRig::create(int width, int height) {
    auto target = host::Framebuffer::create(width, height);
    if (!target)
        return host::Error{target.error()};
    auto input = host::makeUvTexture(width, height);
    if (!input)
        return host::Error{input.error()};
    return FrameRig(std::move(target).value(), std::move(input).value());
}

FFResult FrameRig::render(host::PluginInstance& instance) const {
    // The clear acts on the bound framebuffer, so binding comes first. Clearing to alpha 0 lets
    // EveryPixelDrawn() spot pixels the plugin left untouched.
    target_.bind();
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    return instance.processFrame(input_, target_);
}

host::Image FrameRig::readBack() const {
    return host::readFramebuffer(target_);
}

::testing::AssertionResult EveryPixelDrawn(const host::Image& image) {
    using test_support::kAnyValue;
    // Any colour is accepted; only alpha must be exactly 1.
    const host::RgbaF opaque{kAnyValue, kAnyValue, kAnyValue, 1.0f};
    return test_support::probeImageEach(
        image, [&](int, int) { return std::optional<host::RgbaF>(opaque); }, test_support::kExactChannels);
}

}  // namespace fractalume::foundation
