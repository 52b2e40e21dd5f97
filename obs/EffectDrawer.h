// The GL side of one filter at one frame size: an instance of the FFGL effect, the texture it
// draws into (an OBS texture, so that OBS can draw it) and the framebuffer of the module's own
// that holds it. Made, used and destroyed on OBS's graphics thread, in its graphics context.
#pragma once

#include <graphics/graphics.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/Expected.h"
#include "host/GlObject.h"
#include "host/PluginHost.h"
#include "host/PluginInstance.h"

namespace fractalume::obs {

// One of the effect's number parameters, as the filter offers it: a slider from 0 to 1.
struct FilterParameter {
    FFUInt32 index = 0;
    std::string name;
    float defaultValue = 0.0f;
};

struct OutputTextureDeleter {
    void operator()(gs_texture_t* texture) const { gs_texture_destroy(texture); }
};
using OutputTexture = std::unique_ptr<gs_texture_t, OutputTextureDeleter>;

class EffectDrawer {
public:
    // An error when OBS cannot make the texture or the effect refuses the size.
    static host::Expected<std::unique_ptr<EffectDrawer>> create(const host::PluginHost& plugin, int width, int height);
    ~EffectDrawer();
    EffectDrawer(const EffectDrawer&) = delete;
    EffectDrawer& operator=(const EffectDrawer&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    // How many frames the effect has drawn.
    int frames() const { return frames_; }
    gs_texture_t* output() const { return output_.get(); }

    // One frame of the effect from the GL texture `input` (this size, bottom row first): the
    // values (one per parameter) that changed since the last frame, the time, one
    // FF_PROCESSOPENGL. False when the effect fails the frame.
    bool draw(GLuint input, const std::vector<FilterParameter>& parameters, const std::vector<float>& values,
              double seconds);

private:
    EffectDrawer(int width, int height, OutputTexture output, host::FramebufferName framebuffer,
                 host::PluginInstance instance);

    int width_;
    int height_;
    int frames_ = 0;
    OutputTexture output_;
    host::FramebufferName framebuffer_;
    host::PluginInstance instance_;
    // The bits of what the effect was last sent; empty before the first frame.
    std::vector<std::uint32_t> sent_;
};

}  // namespace fractalume::obs
