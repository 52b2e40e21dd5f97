// A host may hand a picture in a larger texture (Width 40 of HardwareWidth 64, as FFGL allows;
// the picture from texel (0, 0), the rest padding). The effect fetches within the picture's own
// rectangle: the frame is the one an unpadded texture of the picture alone gives with
// CLAMP_TO_EDGE, to the rounding of the scaled coordinate, and the padding (a loud magenta
// here) never shows, also where a stage reaches outside the picture.
#include <gtest/gtest.h>

#include <string>

#include "host/TextureTransfer.h"
#include "tests/plugin/render/InputTextures.h"
#include "tests/plugin/render/RenderHarness.h"

namespace fractalume::render_test {
namespace {

using host::Rgba8;

constexpr int kPictureWidth = 40;
constexpr int kPictureHeight = 24;
constexpr Rgba8 kPadding{255, 0, 255, 255};

struct PaddedCase {
    const char* name;
    int hardwareWidth;
    int hardwareHeight;
    ParameterValues values;
};

void PrintTo(const PaddedCase& c, std::ostream* out) {
    *out << c.name;
}

class PaddedInputTest : public RenderTest, public ::testing::WithParamInterface<PaddedCase> {};

TEST_P(PaddedInputTest, ShowsThePictureAsAnUnpaddedTextureDoes) {
    const PaddedCase& c = GetParam();
    const Texture alone = makePictureTexture(kPictureWidth, kPictureHeight, patternColour, GL_LINEAR);
    const Texture padded = makePictureTexture(
        c.hardwareWidth, c.hardwareHeight,
        [](int x, int y) { return x < kPictureWidth && y < kPictureHeight ? patternColour(x, y) : kPadding; },
        GL_LINEAR);
    const Framebuffer expected = makeFramebuffer(kPictureWidth, kPictureHeight);
    const Framebuffer seen = makeFramebuffer(kPictureWidth, kPictureHeight);
    PluginInstance reference = makeInstance(c.values);
    PluginInstance instance = makeInstance(c.values);
    for (int frame = 0; frame < 3; ++frame) {
        renderFrame(reference, alone, expected);
        host::FrameInput input;
        input.texture = padded.name();
        input.width = kPictureWidth;
        input.height = kPictureHeight;
        input.hardwareWidth = c.hardwareWidth;
        input.hardwareHeight = c.hardwareHeight;
        ASSERT_EQ(instance.processFrame({input}, seen.name(), seen.rect()), FF_SUCCESS);
        EXPECT_TRUE(probeSamePicture(host::readFramebuffer(expected), host::readFramebuffer(seen)))
            << "frame " << frame;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PaddedInputTest,
    ::testing::Values(PaddedCase{"Resting", 64, 32, restingParameters()},
                      PaddedCase{"WidthOnly", 64, kPictureHeight, restingParametersWith({{kBeatPulse, 0.5f}})},
                      PaddedCase{"HeightOnly", kPictureWidth, 32, restingParametersWith({{kHue, 0.3f}})},
                      PaddedCase{"ZoomAndTiles", 64, 32, restingParametersWith({{kBeatPulse, 0.8f}, {kFlyEye, 0.9f}})},
                      // Bars and the lens push the sampling point past the picture's edges.
                      PaddedCase{"BarsReachOutside", 64, 32,
                                 restingParametersWith({{kHBarsCount, 0.5f},
                                                        {kHBarsLevel, 1.0f},
                                                        {kHBarsSpeed, 1.0f},
                                                        {kVBarsCount, 0.4f},
                                                        {kVBarsLevel, 1.0f},
                                                        {kVBarsSpeed, 0.7f}})},
                      PaddedCase{"LensPullsInAndBlur", 128, 64,
                                 restingParametersWith({{kFlyEye, 0.0f}, {kDirBlur, 1.0f}, {kBlurVibe, 0.6f}})},
                      PaddedCase{"RingsShuffleCells", 64, 32,
                                 restingParametersWith({{kLucy, 1.0f}, {kTileShuffle, 0.9f}, {kCellSpin, 0.5f}})}),
    [](const ::testing::TestParamInfo<PaddedCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace fractalume::render_test
