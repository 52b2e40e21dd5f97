// What every render test needs: one GL context and the plugin library for the whole test
// program, the effect's parameters by index, and an instance driven frame by frame.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <utility>

#include "host/Framebuffer.h"
#include "host/PixelRect.h"
#include "host/PluginInstance.h"
#include "host/Texture.h"
#include "tests/support/PixelProbe.h"
#include "tests/support/PluginSession.h"
#include "tests/support/ValueOrFail.h"

namespace fractalume::render_test {

using namespace test_support;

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

// One session for the whole program: its context is made current in every test's SetUp.
// Null, with the reason in *error, when there is no GL or the plugin does not load.
PluginSession* renderSession(std::string* error);

// Fixture base: fails the test in SetUp when the session is missing.
class RenderTest : public ::testing::Test {
protected:
    void SetUp() override;

    // An instance of the effect with the given parameters; the test fails when there is none.
    PluginInstance makeInstance(const ParameterValues& values = restingParameters());
    // The same, with the plugin's program path forced through its test aid: "single" for the
    // one full effect program, "specialised" for the programs a software renderer draws with.
    PluginInstance makeInstanceOnPath(const char* programs, const ParameterValues& values = restingParameters());
    Framebuffer makeFramebuffer(int width, int height);

    PluginSession* session_ = nullptr;
};

void applyParameters(PluginInstance& instance, const ParameterValues& values);

// One FF_PROCESSOPENGL into all of output, asserting the plugin's answer.
void renderFrame(PluginInstance& instance, const Texture& input, const Framebuffer& output);
void renderFrame(PluginInstance& instance, const Texture& input, GLuint framebuffer, const host::PixelRect& viewport);

}  // namespace fractalume::render_test
