#include "obs/EffectDrawer.h"

#include <cstring>
#include <string>

#include "obs/GlStateGuard.h"

namespace fractalume::obs {
namespace {

// EXT_texture_sRGB_decode, which the loader leaves out: OBS's standard texture format is
// sRGB-typed, and the effect must sample the source's bytes as they are.
constexpr GLenum kTextureSrgbDecode = 0x8A48;
constexpr GLint kSkipDecode = 0x8A4A;

GLuint glName(gs_texture_t* texture) {
    return *static_cast<const GLuint*>(gs_texture_get_obj(texture));
}

// What the effect meets on its input in any host here: linear filtering, clamped edges, its
// bytes undecoded, and no sampler object overriding that on the units it samples from.
void prepareInput(GLuint input) {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, input);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, kTextureSrgbDecode, kSkipDecode);
    glBindSampler(0, 0);
    glBindSampler(1, 0);
    // Written as they come: the output texture is sRGB-typed too, and OBS decodes it when it draws.
    glDisable(GL_FRAMEBUFFER_SRGB);
}

}  // namespace

host::Expected<std::unique_ptr<EffectDrawer>> EffectDrawer::create(const host::PluginHost& plugin, int width,
                                                                   int height) {
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    OutputTexture output(gs_texture_create(static_cast<uint32_t>(width), static_cast<uint32_t>(height), GS_RGBA, 1,
                                           nullptr, GS_RENDER_TARGET));
    if (!output)
        return host::Error{"OBS cannot make a " + size + " texture"};
    const GlStateGuard guard;
    host::FramebufferName framebuffer = host::genFramebuffer();
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer.get());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, glName(output.get()), 0);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE)
        return host::Error{"a " + size + " framebuffer is incomplete (status " + std::to_string(status) + ")"};
    auto instance = plugin.instantiate(host::PixelRect{0, 0, width, height});
    if (!instance)
        return host::Error{instance.error() + " at " + size};
    return std::unique_ptr<EffectDrawer>(
        new EffectDrawer(width, height, std::move(output), std::move(framebuffer), std::move(instance).value()));
}

EffectDrawer::EffectDrawer(int width, int height, OutputTexture output, host::FramebufferName framebuffer,
                           host::PluginInstance instance)
    : width_(width),
      height_(height),
      output_(std::move(output)),
      framebuffer_(std::move(framebuffer)),
      instance_(std::move(instance)) {}

EffectDrawer::~EffectDrawer() {
    const GlStateGuard guard;
    instance_.release();
    framebuffer_.reset();
}

bool EffectDrawer::draw(GLuint input, const std::vector<FilterParameter>& parameters, const std::vector<float>& values,
                        double seconds) {
    const GlStateGuard guard;
    const bool first = sent_.empty();
    sent_.resize(values.size());
    for (std::size_t i = 0; i < values.size() && i < parameters.size(); ++i) {
        // Compared bit for bit: a value that did not change is not sent again.
        std::uint32_t bits = 0;
        std::memcpy(&bits, &values[i], sizeof bits);
        if (first || bits != sent_[i]) {
            instance_.setParameter(parameters[i].index, values[i]);
            sent_[i] = bits;
        }
    }
    instance_.setTime(seconds);
    prepareInput(input);
    const FFResult result =
        instance_.processFrame(input, width_, height_, framebuffer_.get(), host::PixelRect{0, 0, width_, height_});
    if (result != FF_SUCCESS)
        return false;
    ++frames_;
    return true;
}

}  // namespace fractalume::obs
