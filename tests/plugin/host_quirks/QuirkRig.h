// A host session for the quirk tests: a GL context, the plugin library, a 32x32 input picture
// and a 32x32 output the frames are drawn into.
#pragma once

#include <gtest/gtest.h>

#include <optional>

#include "host/Framebuffer.h"
#include "host/Image.h"
#include "host/PluginInstance.h"
#include "host/PluginLibrary.h"
#include "host/Texture.h"
#include "tests/support/LiveGlObjects.h"
#include "tests/support/PatternImage.h"
#include "tests/support/PixelProbe.h"
#include "tests/support/PluginSession.h"
#include "tests/support/ValueOrFail.h"

namespace fractalume::quirks {

using namespace test_support;

constexpr int kSize = 32;
constexpr FFUInt32 kHue = 2;

class QuirkRig : public SessionTest {
protected:
    void SetUp() override;
    void TearDown() override;

    host::PluginLibrary& library() { return session().plugin(); }
    // A 32x32 instance; the test fails when the plugin refuses it.
    host::PluginInstance instantiate() { return session().makeInstance(output_->rect()); }
    // The instance's next frame of the input picture, read back.
    host::Image render(host::PluginInstance& instance);

    host::Image picture_;
    std::optional<host::Texture> input_;
    std::optional<host::Framebuffer> output_;
};

}  // namespace fractalume::quirks
