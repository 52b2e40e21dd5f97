// The input picture as the plugin is handed it for a frame: the picture itself when it fills the
// frame as it is (the frame's shape, or stretch asked for), which the plugin then scales; else the
// picture drawn into a texture of the frame's size first, whole with black bars (contain) or
// filling it with the overflow cut off (cover), scaled linearly. Needs the GL context current for
// its whole life.
#pragma once

#include <optional>

#include "host/GlObject.h"
#include "host/Texture.h"
#include "tools/fractalume/cli/ArgumentValues.h"
#include "tools/fractalume/cli/FitMode.h"

namespace fractalume::tool {

class InputFit {
public:
    explicit InputFit(FitMode mode) : mode_(mode) {}

    // The texture for a frame of this size. pictureChanged: the picture's pixels are new since the
    // last call, so a fitted copy is drawn again. Throws CommandError when no texture can be made.
    const host::Texture& forFrame(const host::Texture& picture, FrameSize frame, bool pictureChanged);

private:
    FitMode mode_;
    std::optional<host::Texture> fitted_;
    host::FramebufferName readFramebuffer_, drawFramebuffer_;
};

}  // namespace fractalume::tool
