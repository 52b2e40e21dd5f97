// The GL side of one frei0r instance: an instance of the FFGL effect made for the frame size,
// the input texture, the framebuffer the effect draws into, and the frame transfers. Made, used
// and destroyed on the render thread only, with the module's context current.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "frei0r/FrameTransfer.h"
#include "frei0r/WrappedEffect.h"
#include "host/Expected.h"
#include "host/Framebuffer.h"
#include "host/HeadlessGlContext.h"
#include "host/PluginInstance.h"
#include "host/Texture.h"

namespace fractalume::frei0r {

class EffectRenderer {
public:
    // An error when the context cannot hold frames of this size or the effect refuses it.
    static host::Expected<std::unique_ptr<EffectRenderer>> create(const WrappedEffect& effect,
                                                                  const host::HeadlessGlContext& context, int width,
                                                                  int height);

    // One frame: the values that changed since the last frame, the host's time where the effect
    // asks for it, the input, one FF_PROCESSOPENGL, the output. False when the effect fails the
    // frame; the output then holds the input unchanged.
    bool render(const std::uint32_t* input, std::uint32_t* output, double time, const std::vector<double>& values);

private:
    EffectRenderer(const WrappedEffect& effect, int width, int height, host::Texture input, host::Framebuffer output,
                   host::PluginInstance instance);

    const WrappedEffect& effect_;
    int width_;
    int height_;
    host::Texture input_;
    host::Framebuffer output_;
    FrameTransfer transfer_;
    // The bits of what the effect was last sent, in frei0r's order; empty before the first frame.
    std::vector<std::uint32_t> sent_;
    host::PluginInstance instance_;
};

}  // namespace fractalume::frei0r
