// With every stage at rest, Hue and Beat Pulse 0.0 and an 8-bit input of the viewport's size,
// the plugin's specialised path leaves out the rgb2hsv/hsv2rgb round trip. Each pixel then
// fetches its own texel, so only the 2^24 8-bit colours can reach the round trip: the first test
// hands every one of them to both paths and compares every byte. The others render inputs and
// values on both sides of that condition at the sizes people use.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/plugin/render/InputTextures.h"
#include "tests/plugin/render/RenderHarness.h"
#include "tests/plugin/render/SameBytes.h"

namespace fractalume::render_test {
namespace {

using host::PixelFormat;
using host::Rgba8;

class UnturnedColoursTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        if (HasFatalFailure())
            return;
        single_.emplace(makeInstanceOnPath("single"));
        specialised_.emplace(makeInstanceOnPath("specialised"));
    }

    // One frame of `input` into a width x height viewport on both paths, outputs compared.
    ::testing::AssertionResult frame(const ParameterValues& values, const Texture& input, int width, int height) {
        applyParameters(*single_, values);
        applyParameters(*specialised_, values);
        const Framebuffer singleOutput = makeFramebuffer(width, height);
        const Framebuffer specialisedOutput = makeFramebuffer(width, height);
        renderFrame(*single_, input, singleOutput);
        renderFrame(*specialised_, input, specialisedOutput);
        return sameBytes(Readback::read(singleOutput), Readback::read(specialisedOutput));
    }

    std::optional<PluginInstance> single_, specialised_;
};

// Texel i of the picture, counted row by row, holds colour i modulo 2^24.
Rgba8 everyColour(int width, int x, int y) {
    const auto index =
        static_cast<std::uint32_t>(y) * static_cast<std::uint32_t>(width) + static_cast<std::uint32_t>(x);
    return Rgba8{static_cast<std::uint8_t>(index), static_cast<std::uint8_t>(index >> 8),
                 static_cast<std::uint8_t>(index >> 16), static_cast<std::uint8_t>(255 - (index >> 24))};
}

// Scattered colours over the whole cube, so that a small picture still meets dark, light, grey
// and saturated ones.
Rgba8 scatteredColour(int x, int y) {
    const std::uint32_t hash = (static_cast<std::uint32_t>(x) * 2654435761u) ^ (static_cast<std::uint32_t>(y) * 40503u);
    const std::uint32_t mixed = hash * 2246822519u;
    return Rgba8{static_cast<std::uint8_t>(mixed >> 24), static_cast<std::uint8_t>(mixed >> 16),
                 static_cast<std::uint8_t>(mixed >> 8), static_cast<std::uint8_t>(mixed)};
}

TEST_F(UnturnedColoursTest, EveryEightBitColourGivesTheSingleProgramsBytes) {
    // A power-of-two picture and one that is not: the renderer samples the two kinds with
    // different code. Linear filtering, as hosts hand their frames.
    struct Size {
        int width, height;
    };
    for (const Size size : {Size{4096, 4096}, Size{4100, 4093}}) {
        const int width = size.width;
        const Texture input = makePictureTexture(
            width, size.height, [width](int x, int y) { return everyColour(width, x, y); }, GL_LINEAR);
        EXPECT_TRUE(frame(restingParameters(), input, width, size.height)) << width << "x" << size.height;
    }
}

TEST_F(UnturnedColoursTest, InputsAndValuesOnBothSidesOfTheConditionKeepTheBytes) {
    struct Case {
        std::string name;
        ParameterValues values;
        PixelFormat format;
        int inputWidth, inputHeight;
        GLint filter;
        int width, height;
    };
    const ParameterValues rest = restingParameters();
    const PixelFormat bytes = PixelFormat::RGBA8;
    const std::vector<Case> cases = {
        {"1280x720", rest, bytes, 1280, 720, GL_LINEAR, 1280, 720},
        {"1920x1080", rest, bytes, 1920, 1080, GL_LINEAR, 1920, 1080},
        {"3840x2160", rest, bytes, 3840, 2160, GL_LINEAR, 3840, 2160},
        {"odd size, nearest", rest, bytes, 333, 197, GL_NEAREST, 333, 197},
        {"float input", rest, PixelFormat::RGBA32F, 256, 144, GL_LINEAR, 256, 144},
        {"input larger than the viewport", rest, bytes, 256, 144, GL_LINEAR, 160, 90},
        {"input smaller than the viewport", rest, bytes, 160, 90, GL_LINEAR, 256, 144},
        {"beat", restingParametersWith({{kBeatPulse, 0.3f}}), bytes, 256, 144, GL_LINEAR, 256, 144},
        {"hue", restingParametersWith({{kHue, 0.001f}}), bytes, 256, 144, GL_LINEAR, 256, 144},
        {"trails", restingParametersWith({{kTrails, 0.5f}}), bytes, 256, 144, GL_LINEAR, 256, 144},
    };
    for (const Case& row : cases) {
        const Texture input = row.format == bytes
                                  ? makePictureTexture(row.inputWidth, row.inputHeight, scatteredColour, row.filter)
                                  : makeHighRangeTexture(row.inputWidth, row.inputHeight);
        // Twice, so that the second frame also has a previous output to fade.
        for (int frameIndex = 0; frameIndex < 2; ++frameIndex)
            EXPECT_TRUE(frame(row.values, input, row.width, row.height)) << row.name << ", frame " << frameIndex;
    }
}

}  // namespace
}  // namespace fractalume::render_test
