// On a software renderer the plugin draws each frame with a program built without the stages
// that the frame's values leave off or at rest. Those programs must give the single program's
// output to the byte. Two instances run side by side, one forced onto each path through the
// FRACTALUME_TEST_PROGRAMS test aid, and every frame of both is compared byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/plugin/render/InputTextures.h"
#include "tests/plugin/render/RenderHarness.h"
#include "tests/plugin/render/SameBytes.h"
#include "tests/support/PixelProbe.h"

namespace fractalume::render_test {
namespace {

using host::PixelFormat;
using host::Rgba8;

constexpr int kWidth = 256;
constexpr int kHeight = 144;

struct NamedValues {
    std::string name;
    ParameterValues values;
};

// Every stage alone, at rest and active; the dead zone and band edges; mixes of stages, so that
// every specialisation draws (one for each stage alone, the four of Voronoi on or off and the
// blur at rest or not); values outside the nominal range, which run the full program.
std::vector<NamedValues> caseTable() {
    const auto with = [](std::string name, std::initializer_list<std::pair<Parameter, float>> changes) {
        return NamedValues{std::move(name), restingParametersWith(changes)};
    };
    std::vector<NamedValues> cases = {
        with("defaults", {}),
        with("beat", {{kBeatPulse, 1.0f}}),
        with("hbars", {{kHBarsCount, 0.5f}, {kHBarsLevel, 0.7f}, {kHBarsSpeed, 0.9f}}),
        with("vbars", {{kVBarsCount, 1.0f}, {kVBarsLevel, 0.4f}, {kVBarsSpeed, 0.3f}}),
        with("bars counted, level 0", {{kHBarsCount, 0.3f}, {kVBarsCount, 0.3f}}),
        with("bars level and speed, count 0", {{kHBarsLevel, 1.0f}, {kHBarsSpeed, 1.0f}, {kVBarsLevel, 1.0f}}),
        with("fly eye pushing", {{kFlyEye, 1.0f}}),
        with("fly eye pulling", {{kFlyEye, 0.0f}}),
        with("fly eye dead zone low end", {{kFlyEye, 0.495f}}),
        with("fly eye dead zone high end", {{kFlyEye, 0.505f}}),
        with("fly eye just below the dead zone", {{kFlyEye, 0.4949f}}),
        with("fly eye just above the dead zone", {{kFlyEye, 0.5051f}}),
        with("fly eye inside the dead zone", {{kFlyEye, 0.503f}}),
        with("rings", {{kLucy, 1.0f}}),
        with("rings faint", {{kLucy, 0.001f}}),
        with("shuffle vertical band", {{kTileShuffle, 0.2f}}),
        with("shuffle at 0.33", {{kTileShuffle, 0.33f}}),
        with("shuffle just above 0.33", {{kTileShuffle, 0.3301f}}),
        with("shuffle at 0.66", {{kTileShuffle, 0.66f}}),
        with("shuffle just above 0.66", {{kTileShuffle, 0.6601f}}),
        with("shuffle at 1.0", {{kTileShuffle, 1.0f}}),
        with("shuffle tiny", {{kTileShuffle, 1e-6f}}),
        with("voronoi", {{kCellSpin, 1.0f}}),
        with("voronoi tiny", {{kCellSpin, 1e-6f}}),
        with("voronoi half", {{kCellSpin, 0.5f}}),
        with("dir blur alone", {{kDirBlur, 0.7f}}),
        with("blur vibe alone", {{kBlurVibe, 0.6f}}),
        with("blur and vibe", {{kDirBlur, 1.0f}, {kBlurVibe, 1.0f}}),
        with("hue", {{kHue, 0.4f}}),
        with("trails", {{kTrails, 1.0f}}),
        with("trails below 0.01", {{kTrails, 0.005f}}),
        with("trails at 0.01", {{kTrails, 0.01f}}),
        with("voronoi with blur", {{kCellSpin, 0.7f}, {kDirBlur, 0.5f}, {kBlurVibe, 0.5f}, {kHue, 0.2f}}),
        with("bars, shuffle and trails",
             {{kHBarsCount, 0.6f}, {kHBarsLevel, 0.5f}, {kHBarsSpeed, 0.5f}, {kTileShuffle, 0.8f}, {kTrails, 0.8f}}),
        with("voronoi, rings and fly eye", {{kCellSpin, 0.3f}, {kLucy, 0.6f}, {kFlyEye, 0.7f}}),
        with("bars with blur and trails", {{kVBarsCount, 0.7f},
                                           {kVBarsLevel, 0.6f},
                                           {kVBarsSpeed, 0.8f},
                                           {kDirBlur, 0.6f},
                                           {kBlurVibe, 0.4f},
                                           {kTrails, 0.6f}}),
        with("all stages", {{kLucy, 0.8f},
                            {kTileShuffle, 0.8f},
                            {kHue, 0.3f},
                            {kBeatPulse, 0.5f},
                            {kFlyEye, 0.8f},
                            {kDirBlur, 0.7f},
                            {kBlurVibe, 0.6f},
                            {kCellSpin, 0.7f},
                            {kHBarsCount, 0.5f},
                            {kHBarsLevel, 0.5f},
                            {kHBarsSpeed, 0.5f},
                            {kVBarsCount, 0.5f},
                            {kVBarsLevel, 0.5f},
                            {kVBarsSpeed, 0.5f},
                            {kTrails, 0.8f}}),
        with("beat beyond its range", {{kBeatPulse, 1.5f}}),
        with("lucy below its range", {{kLucy, -0.5f}}),
    };
    return cases;
}

// Colours that change in every channel from pixel to pixel, so that a warp that lands one texel
// off shows.
Rgba8 busyColour(int x, int y) {
    return Rgba8{static_cast<std::uint8_t>((x * 29 + y * 7) % 256),
                 static_cast<std::uint8_t>((x * 3 + y * 31 + 60) % 256),
                 static_cast<std::uint8_t>((x * y + 17 * x) % 256), static_cast<std::uint8_t>(255 - (x + y) % 64)};
}

Texture makeInput(PixelFormat format) {
    if (format == PixelFormat::RGBA8)
        return makePictureTexture(kWidth, kHeight, busyColour, GL_LINEAR);
    return makeHighRangeTexture(kWidth, kHeight);
}

class SpecialisedProgramsTest : public RenderTest, public ::testing::WithParamInterface<PixelFormat> {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        if (HasFatalFailure())
            return;
        single_.emplace(makeInstanceOnPath("single"));
        specialised_.emplace(makeInstanceOnPath("specialised"));
        singleOutput_.emplace(makeFramebuffer(kWidth, kHeight));
        specialisedOutput_.emplace(makeFramebuffer(kWidth, kHeight));
        input_.emplace(makeInput(GetParam()));
    }

    // One frame with these values on both paths; the two outputs compared.
    ::testing::AssertionResult frame(const ParameterValues& values) {
        applyParameters(*single_, values);
        applyParameters(*specialised_, values);
        renderFrame(*single_, *input_, *singleOutput_);
        renderFrame(*specialised_, *input_, *specialisedOutput_);
        return sameBytes(Readback::read(singleOutput_->name(), singleOutput_->rect()),
                         Readback::read(specialisedOutput_->name(), specialisedOutput_->rect()));
    }

    std::optional<PluginInstance> single_, specialised_;
    std::optional<Framebuffer> singleOutput_, specialisedOutput_;
    std::optional<Texture> input_;
};

TEST_P(SpecialisedProgramsTest, EveryCaseGivesTheSingleProgramsBytes) {
    // Three frames of each case, so the clocks move and trails build up; the cases follow each
    // other in one pair of instances, as a host switches values between frames.
    for (const NamedValues& row : caseTable()) {
        for (int frameIndex = 0; frameIndex < 3; ++frameIndex) {
            EXPECT_TRUE(frame(row.values)) << row.name << ", frame " << frameIndex;
        }
    }
}

TEST_P(SpecialisedProgramsTest, AnimationSwitchingStagesStaysIdentical) {
    // Each stage is switched on and off with its own period, so that nearly every frame changes
    // the set of active stages; trails stay on across the first half of the switches.
    for (int frameIndex = 0; frameIndex < 40; ++frameIndex) {
        const auto on = [frameIndex](int period, int phase) { return (frameIndex + phase) / period % 2 == 1; };
        ParameterValues values = restingParameters();
        values[kHBarsCount] = on(3, 0) ? 0.4f : 0.0f;
        values[kHBarsLevel] = 0.6f;
        values[kHBarsSpeed] = 0.7f;
        values[kVBarsCount] = on(5, 2) ? 0.9f : 0.0f;
        values[kVBarsLevel] = 0.3f;
        values[kVBarsSpeed] = 0.5f;
        values[kFlyEye] = on(4, 1) ? 0.2f + 0.01f * frameIndex : 0.5f;
        values[kLucy] = on(2, 0) ? 0.05f * frameIndex : 0.0f;
        values[kTileShuffle] = on(6, 3) ? 0.02f * frameIndex : 0.0f;
        values[kCellSpin] = on(7, 1) ? 0.1f + 0.02f * frameIndex : 0.0f;
        values[kDirBlur] = on(3, 1) ? 0.8f : 0.0f;
        values[kBlurVibe] = on(4, 3) ? 0.9f : 0.0f;
        values[kHue] = on(5, 0) ? 0.25f : 0.0f;
        values[kTrails] = frameIndex < 20 ? 0.95f : (on(2, 1) ? 0.5f : 0.0f);
        EXPECT_TRUE(frame(values)) << "frame " << frameIndex;
    }
}

TEST_P(SpecialisedProgramsTest, VoronoiGivesTheSingleProgramsBytesAtEverySpin) {
    // From 3 to 30 cells across in steps of less than one cell, so that every cell the stage can
    // reach is drawn and turned both ways: alone (within the picture, zoomed or not), and with the
    // stages that carry its coordinates outside the picture.
    const std::vector<std::pair<std::string, ParameterValues>> companions = {
        {"alone", restingParameters()},
        {"zoomed", restingParametersWith({{kBeatPulse, 0.7f}})},
        {"with fly eye, shuffle and bars", restingParametersWith({{kFlyEye, 0.9f},
                                                                  {kTileShuffle, 0.9f},
                                                                  {kHBarsCount, 0.6f},
                                                                  {kHBarsLevel, 1.0f},
                                                                  {kHBarsSpeed, 0.4f},
                                                                  {kLucy, 0.7f}})},
    };
    for (const auto& [name, companion] : companions) {
        for (int step = 1; step <= 40; ++step) {
            ParameterValues values = companion;
            values[kCellSpin] = static_cast<float>(step) / 40.0f;
            EXPECT_TRUE(frame(values)) << name << ", Cell Spin " << values[kCellSpin];
        }
    }
}

std::string formatName(const ::testing::TestParamInfo<PixelFormat>& info) {
    return info.param == PixelFormat::RGBA8 ? "Input8Bit" : "InputFloat";
}

INSTANTIATE_TEST_SUITE_P(BothInputKinds, SpecialisedProgramsTest,
                         ::testing::Values(PixelFormat::RGBA8, PixelFormat::RGBA32F), formatName);

}  // namespace
}  // namespace fractalume::render_test
