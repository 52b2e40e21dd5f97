// Whole pictures through the effect: the resting effect passes its input through, hue turns
// of whole circles change nothing, trails fade by the decay factor, and the frame draws only
// inside the host's viewport.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "tests/plugin/render/InputTextures.h"
#include "tests/plugin/render/RenderHarness.h"
#include "tests/support/PixelProbe.h"

namespace fractalume::render_test {
namespace {

using host::PixelRect;
using host::Rgba8;

// Drops the input's alpha and expects 1, because the effect's output is opaque even where the
// input pixel is transparent: {80, 200, 30, 0} is expected with alpha 1.
RgbaF opaque(Rgba8 colour) {
    return RgbaF{colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f, 1.0f};
}

class PictureTest : public RenderTest {};

TEST_F(PictureTest, RestingEffectShowsTheInputOpaque) {
    const Texture input = makePictureTexture(96, 64, patternColour);
    PluginInstance instance = makeInstance();
    Framebuffer output = makeFramebuffer(96, 64);
    // The second frame has a previous one behind it, so anything carried over from frame to frame
    // would show in the picture read below.
    for (int frame = 0; frame < 2; ++frame)
        ASSERT_NO_FATAL_FAILURE(renderFrame(instance, input, output));

    const Readback picture = Readback::read(output.name(), output.rect());
    EXPECT_TRUE(probeEach(
        picture, output.rect(), [](int x, int y) { return std::optional<RgbaF>(opaque(patternColour(x, y))); },
        96 * 64));
}

class WholeHueTurnTest : public RenderTest, public ::testing::WithParamInterface<float> {};

TEST_P(WholeHueTurnTest, LeavesEveryColourAsItWas) {
    const Texture input = makePictureTexture(64, 64, patternColour);
    PluginInstance instance = makeInstance(restingParametersWith({{kHue, GetParam()}}));
    Framebuffer output = makeFramebuffer(64, 64);
    ASSERT_NO_FATAL_FAILURE(renderFrame(instance, input, output));

    const Readback picture = Readback::read(output.name(), output.rect());
    EXPECT_TRUE(probeEach(
        picture, output.rect(), [](int x, int y) { return std::optional<RgbaF>(opaque(patternColour(x, y))); },
        64 * 64));
}

// A whole circle is a third of the hue range, so these values are one, two and three full turns,
// and the colours must come back unchanged.
INSTANTIATE_TEST_SUITE_P(OneTwoAndThreeTurns, WholeHueTurnTest, ::testing::Values(1.0f / 3.0f, 2.0f / 3.0f, 1.0f));

// Half a turn replaces each channel by the sum of the colour's largest and smallest channel minus
// itself. For {255, 128, 0} that sum is 255, giving {0, 127, 255}; for grey 128 it is 256, giving
// 128 again.
TEST_F(PictureTest, HueOfOneSixthTurnsColoursHalfwayRound) {
    // Hue 1/6 is half a circle: each saturated colour becomes its complement, greys stay.
    const std::vector<std::pair<Rgba8, Rgba8>> turns = {
        {{255, 0, 0, 255}, {0, 255, 255, 255}},       {{0, 255, 0, 255}, {255, 0, 255, 255}},
        {{0, 0, 255, 255}, {255, 255, 0, 255}},       {{255, 128, 0, 255}, {0, 127, 255, 255}},
        {{128, 128, 128, 255}, {128, 128, 128, 255}}, {{0, 0, 0, 0}, {0, 0, 0, 255}},
    };
    const int count = static_cast<int>(turns.size());
    // Each colour fills a strip eight pixels wide: x = 17 gives 17 / 8 = 2, the third entry, blue.
    // The checks below cut the output into the same strips.
    const Texture input = makePictureTexture(count * 8, 8, [&](int x, int) { return turns[x / 8].first; });
    PluginInstance instance = makeInstance(restingParametersWith({{kHue, 1.0f / 6.0f}}));
    Framebuffer output = makeFramebuffer(count * 8, 8);
    ASSERT_NO_FATAL_FAILURE(renderFrame(instance, input, output));

    const Readback picture = Readback::read(output.name(), output.rect());
    for (int i = 0; i < count; ++i) {
        EXPECT_TRUE(probeRect(picture, PixelRect{i * 8, 0, 8, 8}, opaque(turns[i].second))) << "colour " << i;
    }
}

// Trails: one frame of a bright colour, then a different colour, then black frames.
struct TrailsCase {
    float trails;
    float decay;  // what each frame multiplies the previous output by
};

// gtest finds this by argument type, so it must stay in the namespace of the struct. Failures then
// show the trails value instead of raw bytes.
void PrintTo(const TrailsCase& row, std::ostream* out) {
    *out << "Trails " << row.trails;
}

class TrailsDecayTest : public RenderTest, public ::testing::WithParamInterface<TrailsCase> {};

// Keeps a model of the output in level and steps it once for each rendered frame after the first.
// The model and the instance must advance together, or the later comparisons are off by a frame.
TEST_P(TrailsDecayTest, FadesThePreviousOutputByTheDecayEachFrame) {
    const TrailsCase row = GetParam();
    const Rgba8 first{240, 150, 60, 255};
    const Rgba8 second{80, 200, 30, 0};
    const Texture firstInput = makeSolidTexture(32, 32, first);
    const Texture secondInput = makeSolidTexture(32, 32, second);
    const Texture black = makeSolidTexture(32, 32, Rgba8{0, 0, 0, 255});
    PluginInstance instance = makeInstance(restingParametersWith({{kTrails, row.trails}}));
    Framebuffer output = makeFramebuffer(32, 32);

    // The previous output is kept in 8 bits, so the expected levels are rounded every frame.
    float level[3] = {first.r / 255.0f, first.g / 255.0f, first.b / 255.0f};
    const float secondLevel[3] = {second.r / 255.0f, second.g / 255.0f, second.b / 255.0f};
    // Each channel shows the brighter of the new input and the faded old output. With decay 0.99,
    // {240, 150, 60} followed by {80, 200, 30} gives {238, 200, 59}: red and blue come from the
    // trail, green from the new colour.
    auto fade = [&](const float* incoming) {
        for (int c = 0; c < 3; ++c) {
            const float faded = std::round(level[c] * row.decay * 255.0f) / 255.0f;
            level[c] = std::max(incoming[c], faded);
        }
    };

    // Nothing has been shown yet, so the first colour must appear exactly as it is, whatever the
    // trails value.
    ASSERT_NO_FATAL_FAILURE(renderFrame(instance, firstInput, output));
    EXPECT_TRUE(probeRect(Readback::read(output.name(), output.rect()), output.rect(), opaque(first)));

    ASSERT_NO_FATAL_FAILURE(renderFrame(instance, secondInput, output));
    fade(secondLevel);
    EXPECT_TRUE(probeRect(Readback::read(output.name(), output.rect()), output.rect(),
                          RgbaF{level[0], level[1], level[2], 1.0f}))
        << "after the second colour";

    const float none[3] = {0.0f, 0.0f, 0.0f};
    // Black adds nothing, so the picture is pure trail. At decay 0.99 red goes from 238 to 236,
    // 234 and 232; at decay 0 it is black from the first of these frames.
    for (int frame = 1; frame <= 3; ++frame) {
        ASSERT_NO_FATAL_FAILURE(renderFrame(instance, black, output));
        fade(none);
        EXPECT_TRUE(probeRect(Readback::read(output.name(), output.rect()), output.rect(),
                              RgbaF{level[0], level[1], level[2], 1.0f}))
            << "after black frame " << frame;
    }
}

// The first four rows follow 0.5 + 0.49 * trails, for example 0.5 + 0.49 * 0.2 = 0.598. The row at
// 0.01 is the lowest that still keeps a trail, and 0.005 checks the cut-off just below it.
INSTANTIATE_TEST_SUITE_P(Levels, TrailsDecayTest,
                         ::testing::Values(TrailsCase{1.0f, 0.99f}, TrailsCase{0.5f, 0.745f}, TrailsCase{0.2f, 0.598f},
                                           TrailsCase{0.01f, 0.5049f},
                                           // Below 0.01 the feedback is read but not kept.
                                           TrailsCase{0.005f, 0.0f}, TrailsCase{0.0f, 0.0f}),
                         [](const ::testing::TestParamInfo<TrailsCase>& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // decimal point is replaced: 0.5 becomes Trails0_500000.
                             std::string name = "Trails" + std::to_string(info.param.trails);
                             for (char& c : name)
                                 if (c == '.')
                                     c = '_';
                             return name;
                         });

TEST_F(PictureTest, TrailStaysWhereThePixelWasShownWhateverTheWarp) {
    // A bright block, then black frames with the strongest zoom: the trail is fetched at the
    // fragment's own position, so it fades in place instead of being zoomed.
    const auto block = [](int x, int y) {
        return x >= 40 && x < 56 && y >= 8 && y < 24 ? Rgba8{250, 250, 250, 255} : Rgba8{0, 0, 0, 255};
    };
    const Texture bright = makePictureTexture(64, 32, block);
    const Texture black = makeSolidTexture(64, 32, Rgba8{0, 0, 0, 255});
    PluginInstance instance = makeInstance(restingParametersWith({{kTrails, 1.0f}}));
    Framebuffer output = makeFramebuffer(64, 32);
    ASSERT_NO_FATAL_FAILURE(renderFrame(instance, bright, output));
    // Turned up only after the bright frame, which is therefore drawn unzoomed. The second input
    // is black wherever it is sampled, so all the light in the second picture comes from the
    // trail.
    ASSERT_EQ(instance.setParameter(kBeatPulse, 1.0f), FF_SUCCESS);
    ASSERT_NO_FATAL_FAILURE(renderFrame(instance, black, output));

    // 250 * 0.99 is 247.5, which std::round takes up to 248.
    const float faded = std::round(250.0f * 0.99f) / 255.0f;
    const Readback picture = Readback::read(output.name(), output.rect());
    EXPECT_TRUE(probeEach(
        picture, output.rect(),
        [&](int x, int y) {
            return std::optional<RgbaF>(block(x, y).r != 0 ? RgbaF{faded, faded, faded, 1.0f}
                                                           : RgbaF{0.0f, 0.0f, 0.0f, 1.0f});
        },
        64 * 32));
}

// A white frame into one viewport, then a black one into another, with full trails. A new size
// makes new feedback targets, which start black; the same size elsewhere keeps the white's trail.
// Either way the part of the first viewport outside the second keeps the white frame.
struct ViewportChangeCase {
    // Used directly as the test's name, so it may hold only letters, digits and underscores.
    std::string name;
    int framebufferWidth, framebufferHeight;
    PixelRect first, second;
    // The level expected all over the second viewport: 0 where the feedback starts from black, and
    // white faded once where it is kept.
    float greyInSecond;
    // A rectangle inside the first viewport and clear of the second, where the white frame must
    // still stand. It need not cover everything that is left over.
    PixelRect outsideSecond;
};

void PrintTo(const ViewportChangeCase& row, std::ostream* out) {
    *out << row.name;
}

class ViewportChangeTest : public RenderTest, public ::testing::WithParamInterface<ViewportChangeCase> {};

TEST_P(ViewportChangeTest, TrailsShowWhatTheFeedbackTargetsHold) {
    const ViewportChangeCase row = GetParam();
    const Texture white = makeSolidTexture(32, 32, Rgba8{255, 255, 255, 255});
    const Texture black = makeSolidTexture(32, 32, Rgba8{0, 0, 0, 255});
    PluginInstance instance = makeInstance(restingParametersWith({{kTrails, 1.0f}}));
    Framebuffer output = makeFramebuffer(row.framebufferWidth, row.framebufferHeight);
    ASSERT_NO_FATAL_FAILURE(renderFrame(instance, white, output.name(), row.first));
    ASSERT_NO_FATAL_FAILURE(renderFrame(instance, black, output.name(), row.second));

    // Reads the whole framebuffer, since the two rectangles checked below lie in different
    // viewports.
    const Readback picture = Readback::read(output);
    const float grey = row.greyInSecond;
    EXPECT_TRUE(probeRect(picture, row.second, RgbaF{grey, grey, grey, 1.0f}));
    EXPECT_TRUE(probeRect(picture, row.outsideSecond, RgbaF{1.0f, 1.0f, 1.0f, 1.0f})) << "outside the viewport";
}

// The faded white is 255 * 0.99 = 252.45, rounded to 252. In the moved case pixel (71, 59) lies
// outside the first viewport and is still expected at that grey, because the trail belongs to the
// place within the viewport, not within the framebuffer.
INSTANTIATE_TEST_SUITE_P(
    Viewports, ViewportChangeTest,
    ::testing::Values(ViewportChangeCase{"ANewSizeRestartsTrailsFromBlack", 64, 64, PixelRect{0, 0, 64, 64},
                                         PixelRect{0, 0, 48, 40}, 0.0f, PixelRect{48, 0, 16, 64}},
                      ViewportChangeCase{"MovedAtTheSameSizeKeepsTrails", 80, 72, PixelRect{0, 0, 48, 40},
                                         PixelRect{24, 20, 48, 40}, std::round(255.0f * 0.99f) / 255.0f,
                                         PixelRect{0, 0, 24, 40}}),
    [](const ::testing::TestParamInfo<ViewportChangeCase>& info) { return info.param.name; });

TEST_F(PictureTest, ViewportAtAnOffsetLeavesEveryPixelOutsideItUntouched) {
    Framebuffer output = makeFramebuffer(128, 96);
    glBindFramebuffer(GL_FRAMEBUFFER, output.name());
    glViewport(0, 0, 128, 96);
    // Four different levels, with an alpha below 1, so that a stray opaque or black pixel outside
    // the viewport stands out.
    glClearColor(0.2f, 0.4f, 0.6f, 0.8f);
    glClear(GL_COLOR_BUFFER_BIT);
    const Readback before = Readback::read(output.name(), output.rect());

    // The same size as the input, so each pixel shows one texel. It leaves a margin on all four
    // sides: columns 16 to 79 of 128 and rows 8 to 55 of 96.
    const PixelRect viewport{16, 8, 64, 48};
    const Texture input = makePictureTexture(64, 48, patternColour);
    PluginInstance instance = makeInstance();
    ASSERT_NO_FATAL_FAILURE(renderFrame(instance, input, output.name(), viewport));

    const Readback after = Readback::read(output.name(), output.rect());
    EXPECT_TRUE(probeEach(
        after, output.rect(),
        [&](int x, int y) -> std::optional<RgbaF> {
            const bool inside = x >= viewport.x && x < viewport.x + viewport.width && y >= viewport.y &&
                                y < viewport.y + viewport.height;
            // Inside, the picture starts at the viewport's corner: pixel (16, 8) shows texel (0,
            // 0) and (79, 55) shows (63, 47). Elsewhere the value read before the frame must still
            // be there.
            if (inside)
                return opaque(patternColour(x - viewport.x, y - viewport.y));
            return toFloat(before.at(x, y));
        },
        128 * 96));
}

}  // namespace
}  // namespace fractalume::render_test
