// What every render test needs: one GL context and the plugin library for the whole test
// program, the effect's parameters by index, and an instance driven frame by frame.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <utility>

#include "host/Framebuffer.h"
#include "host/GlContext.h"
#include "host/PixelRect.h"
#include "host/PluginInstance.h"
#include "host/PluginLibrary.h"
#include "host/Texture.h"

namespace fractalume::render_test {

using host::Framebuffer;
using host::PluginInstance;
using host::Texture;

enum Parameter : int {
    kLucy = 0,
    kTileShuffle,
    kHue,
    kBeatPulse,
    kFlyEye,
    kDirBlur,
    kBlurVibe,
    kCellSpin,
    kHBarsCount,
    kHBarsLevel,
    kHBarsSpeed,
    kVBarsCount,
    kVBarsLevel,
    kVBarsSpeed,
    kTrails,
    kParameterCount
};

using ParameterValues = std::array<float, kParameterCount>;

// Every parameter 0.0 except Fly-Eye at 0.5: the effect at rest.
ParameterValues restingParameters();
ParameterValues restingParametersWith(std::initializer_list<std::pair<Parameter, float>> changes);

// The context is made current once and stays current for the whole program.
struct RenderEnvironment {
    host::GlContext context;
    host::PluginLibrary plugin;
};
// Null, with the reason in *error, when there is no GL or the plugin does not load.
RenderEnvironment* renderEnvironment(std::string* error);

// Fixture base: fails the test in SetUp when the environment is missing.
class RenderTest : public ::testing::Test {
protected:
    void SetUp() override;

    // An instance of the effect with the given parameters, or a failed assertion.
    PluginInstance makeInstance(const ParameterValues& values = restingParameters());
    Framebuffer makeFramebuffer(int width, int height);

    RenderEnvironment* environment_ = nullptr;
};

void applyParameters(PluginInstance& instance, const ParameterValues& values);

// One FF_PROCESSOPENGL into all of output, asserting the plugin's answer.
void renderFrame(PluginInstance& instance, const Texture& input, const Framebuffer& output);
void renderFrame(PluginInstance& instance, const Texture& input, GLuint framebuffer, const host::PixelRect& viewport);

}  // namespace fractalume::render_test
