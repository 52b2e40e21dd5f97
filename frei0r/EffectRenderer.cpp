/*
 * Draws a host's frames through one FFGL plugin instance on the GPU. The factory checks the frame
 * size, then makes the texture, the framebuffer and the plugin instance in turn and hands back the
 * first failure as text, so a renderer that exists has all its parts. A frame then runs in a fixed
 * order: parameters, time, upload, effect, read-back. The record of sent parameter bits lasts from
 * frame to frame, and a failed frame does not clear it.
 */
#include "frei0r/EffectRenderer.h"

#include <cstring>
#include <string>

namespace fractalume::frei0r {

host::Expected<std::unique_ptr<EffectRenderer>> EffectRenderer::create(const WrappedEffect& effect,
                                                                       const host::HeadlessGlContext& context,
                                                                       int width, int height) {
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const auto viewportLimits = context.maxViewportDims();
    // GL limits the viewport per axis apart from the texture size, so both are checked before
    // anything is allocated.
    if (width < 1 || height < 1 || width > context.maxTextureSize() || height > context.maxTextureSize() ||
        width > viewportLimits[0] || height > viewportLimits[1])
        return host::Error{"the frame size " + size + " is beyond what the GL context draws (at most " +
                           std::to_string(context.maxTextureSize()) + " a side)"};
    // The input samples as fractalume render's does: linear, clamped at the edges.
    auto input = host::Texture::create(width, height, host::PixelFormat::RGBA8);
    if (!input)
        return host::Error{"cannot make a " + size + " input texture: " + input.error()};
    auto output = host::Framebuffer::create(width, height);
    if (!output)
        return host::Error{"cannot make a " + size + " framebuffer: " + output.error()};
    auto instance = effect.plugin().instantiate(host::PixelRect{0, 0, width, height});
    if (!instance)
        return host::Error{instance.error() + " at " + size};
    // The constructor is private, which std::make_unique cannot reach, hence the plain new.
    return std::unique_ptr<EffectRenderer>(new EffectRenderer(effect, width, height, std::move(input).value(),
                                                              std::move(output).value(), std::move(instance).value()));
}

EffectRenderer::EffectRenderer(const WrappedEffect& effect, int width, int height, host::Texture input,
                               host::Framebuffer output, host::PluginInstance instance)
    : effect_(effect),
      width_(width),
      height_(height),
      input_(std::move(input)),
      output_(std::move(output)),
      transfer_(width, height),
      instance_(std::move(instance)) {}

bool EffectRenderer::render(const std::uint32_t* input, std::uint32_t* output, double time,
                            const std::vector<double>& values) {
    const auto& parameters = effect_.description().parameters;
    // Must be read before the resize, which fills new slots with zero: 0.0f has all-zero bits, so
    // without this flag a first value of 0 would look already sent.
    const bool first = sent_.empty();
    sent_.resize(parameters.size());
    for (std::size_t i = 0; i < parameters.size() && i < values.size(); ++i) {
        const float value = static_cast<float>(values[i]);
        // Compared bit for bit: a value the host sends again unchanged is not sent on.
        std::uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        // Compared after narrowing to float, so doubles that round to the same float count as
        // unchanged. As bits, a NaN equals itself, while 0.0 and -0.0 differ.
        if (first || bits != sent_[i]) {
            instance_.setParameter(parameters[i].ffglIndex, value);
            sent_[i] = bits;
        }
    }
    if (effect_.takesTime())
        instance_.setTime(time);

    transfer_.upload(input, input_);
    const FFResult result = instance_.processFrame(input_, output_);
    if (result != FF_SUCCESS) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // When the host renders in place the frame still holds the input, since only the read-back
        // writes to it, and memcpy must not be given overlapping ranges.
        if (input != output)
            std::memcpy(output, input, static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4);
        return false;
    }
    transfer_.readBack(output_, output);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return true;
}

}  // namespace fractalume::frei0r
