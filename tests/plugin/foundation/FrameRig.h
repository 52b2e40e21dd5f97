// What a host has ready for one FF_PROCESSOPENGL: an input texture and its own framebuffer,
// bound with the viewport covering it. The framebuffer is cleared to transparent black first;
// the effect writes opaque pixels, so every pixel it drew reads back with alpha 255.
#pragma once

#include <gtest/gtest.h>

#include "host/Expected.h"
#include "host/Framebuffer.h"
#include "host/Image.h"
#include "host/PluginInstance.h"
#include "host/Texture.h"
#include "sdk/ffgl/FFGL.h"
#include "tests/support/PixelProbe.h"

namespace fractalume::foundation {

class FrameRig {
public:
    static host::Expected<FrameRig> create(int width, int height);

    // Clears the host framebuffer and runs one frame of the instance on the input into it.
    FFResult render(host::PluginInstance& instance) const;
    // The host framebuffer, top row first.
    host::Image readBack() const;

private:
    FrameRig(host::Framebuffer target, host::Texture input) : target_(std::move(target)), input_(std::move(input)) {}

    host::Framebuffer target_;
    host::Texture input_;
};

// Every pixel has alpha 255; otherwise names the first that has not, and how many.
::testing::AssertionResult EveryPixelDrawn(const host::Image& image);

}  // namespace fractalume::foundation
