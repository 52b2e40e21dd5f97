// A host session for the quirk tests: a GL context, the plugin library, a 32x32 input picture
// and a 32x32 output the frames are drawn into.
#pragma once

#include <gtest/gtest.h>

#include <optional>

#include "host/Framebuffer.h"
#include "host/GlContext.h"
#include "host/Image.h"
#include "host/PluginInstance.h"
#include "host/PluginLibrary.h"
#include "host/Texture.h"

namespace fractalume::quirks {

constexpr int kSize = 32;
constexpr FFUInt32 kHue = 2;
constexpr FFUInt32 kParameterCount = 15;

class QuirkRig : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    host::PluginLibrary& library() { return *library_; }
    host::Expected<host::PluginInstance> instantiate() const {
        return host::PluginInstance::create(*library_, host::PixelRect{0, 0, kSize, kSize});
    }
    // The instance's next frame of the input picture, read back.
    host::Image render(host::PluginInstance& instance);

    std::optional<host::GlContext> context_;
    std::optional<host::PluginLibrary> library_;
    host::Image picture_;
    std::optional<host::Texture> input_;
    std::optional<host::Framebuffer> output_;
};

}  // namespace fractalume::quirks
