// Where the effect samples its input, pixel by pixel, against the CPU reference: the input is
// the coordinate texture, so every output pixel shows the position that was fetched.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/plugin/render/CoordinateTextureCache.h"
#include "tests/plugin/render/ReferencePicture.h"

namespace fractalume::render_test {
namespace {

// The output is 6144 pixels; the comparison minimums and mismatch limits in these tests are worked
// out as shares of that number.
constexpr int kWidth = 96;
constexpr int kHeight = 64;

struct CoordinateCase {
    std::string name;
    ParameterValues values;
    // The clocks start at 0 and advance once for each frame, so five frames at a bar speed of 0.3
    // reach the phase 0.3 * 0.1 * 5 = 0.15.
    int frames = 1;
    // Matters where a position leaves the range 0 to 1: GL_REPEAT brings it round from the other
    // side, GL_CLAMP_TO_EDGE holds it at the border texel.
    GLint wrap = GL_REPEAT;
    // Strong lenses squeeze tiles into a few pixels, and pixels next to a tile border are skipped.
    float comparedShare = 0.4f;
};

// gtest finds this by argument-dependent lookup and prints the row's name in failure messages in
// place of its raw bytes.
void PrintTo(const CoordinateCase& row, std::ostream* out) {
    *out << row.name;
}

// Zero is not the resting state: a Fly Eye of 0.0 gives flyVal = -1 in planFetches, the strongest
// pull with ten tiles.
ParameterValues everyParameterZero() {
    return ParameterValues{};
}

// The table is a local static, built on the first call, so it is ready whenever gtest expands the
// suite. Rows that leave out trailing fields get the defaults: one frame, GL_REPEAT and a compared
// share of 0.4.
const std::vector<CoordinateCase>& coordinateCases() {
    static const std::vector<CoordinateCase> cases = {
        {"BeatHalf", restingParametersWith({{kBeatPulse, 0.5f}})},
        {"BeatFull", restingParametersWith({{kBeatPulse, 1.0f}}), 1, GL_CLAMP_TO_EDGE},
        {"HBarsAfterFiveFrames", restingParametersWith({{kHBarsCount, 0.5f}, {kHBarsLevel, 0.8f}, {kHBarsSpeed, 0.3f}}),
         5},
        {"HBarsTenBarsFullSpeed",
         restingParametersWith({{kHBarsCount, 1.0f}, {kHBarsLevel, 0.5f}, {kHBarsSpeed, 1.0f}}), 3},
        {"HBarsFewestBars", restingParametersWith({{kHBarsCount, 0.05f}, {kHBarsLevel, 1.0f}, {kHBarsSpeed, 0.7f}}), 4},
        {"VBarsAfterThreeFrames",
         restingParametersWith({{kVBarsCount, 0.3f}, {kVBarsLevel, 0.7f}, {kVBarsSpeed, 0.6f}}), 3},
        {"BothBarsWithBeat",
         restingParametersWith({{kBeatPulse, 0.4f},
                                {kHBarsCount, 0.6f},
                                {kHBarsLevel, 0.5f},
                                {kHBarsSpeed, 0.4f},
                                {kVBarsCount, 0.2f},
                                {kVBarsLevel, 0.9f},
                                {kVBarsSpeed, 0.5f}}),
         4},
        {"FlyEyePullSixTiles", restingParametersWith({{kFlyEye, 0.2f}})},
        {"FlyEyePushSevenTiles", restingParametersWith({{kFlyEye, 0.85f}})},
        // Intensity 0.92: ten tiles with the factor 9.9, nine with a slightly smaller one.
        {"FlyEyeTenTilesBeforeFullPush", restingParametersWith({{kFlyEye, 0.96f}}), 1, GL_REPEAT, 0.15f},
        {"FlyEyeFullPull", restingParametersWith({{kFlyEye, 0.0f}})},
        {"FlyEyeFullPush", restingParametersWith({{kFlyEye, 1.0f}}), 1, GL_REPEAT, 0.15f},
        // Bars push positions past the image edge; in the dead zone nothing wraps them, so the
        // texture's clamping shows. Just outside it the lens has one tile and fract wraps them.
        {"FlyEyeDeadZoneBelowHalf",
         restingParametersWith({{kFlyEye, 0.497f}, {kHBarsCount, 0.5f}, {kHBarsLevel, 1.0f}, {kHBarsSpeed, 1.0f}}), 2,
         GL_CLAMP_TO_EDGE},
        {"FlyEyeDeadZoneAboveHalf",
         restingParametersWith({{kFlyEye, 0.503f}, {kHBarsCount, 0.5f}, {kHBarsLevel, 1.0f}, {kHBarsSpeed, 1.0f}}), 2,
         GL_CLAMP_TO_EDGE},
        // Both ends of the dead zone belong to it.
        {"FlyEyeDeadZoneLowerEnd",
         restingParametersWith({{kFlyEye, 0.495f}, {kHBarsCount, 0.5f}, {kHBarsLevel, 1.0f}, {kHBarsSpeed, 1.0f}}), 2,
         GL_CLAMP_TO_EDGE},
        {"FlyEyeDeadZoneUpperEnd",
         restingParametersWith({{kFlyEye, 0.505f}, {kHBarsCount, 0.5f}, {kHBarsLevel, 1.0f}, {kHBarsSpeed, 1.0f}}), 2,
         GL_CLAMP_TO_EDGE},
        {"FlyEyeJustOutsideDeadZone",
         restingParametersWith({{kFlyEye, 0.52f}, {kHBarsCount, 0.5f}, {kHBarsLevel, 1.0f}, {kHBarsSpeed, 1.0f}}), 2,
         GL_CLAMP_TO_EDGE},
        {"RingsFirstFrame", restingParametersWith({{kLucy, 1.0f}}), 1},
        {"RingsTenthFrame", restingParametersWith({{kLucy, 1.0f}}), 10},
        {"RingsBeyondNominalStrength", restingParametersWith({{kLucy, 4.0f}}), 25},
        {"RingsAboutTileCentres", restingParametersWith({{kLucy, 0.8f}, {kFlyEye, 0.3f}}), 7},
        {"EveryParameterZero", everyParameterZero()},
        {"Combined",
         restingParametersWith({{kBeatPulse, 0.3f},
                                {kHBarsCount, 0.4f},
                                {kHBarsLevel, 0.3f},
                                {kHBarsSpeed, 0.5f},
                                {kVBarsCount, 0.7f},
                                {kVBarsLevel, 0.4f},
                                {kVBarsSpeed, 0.2f},
                                {kFlyEye, 0.35f},
                                {kLucy, 0.6f}}),
         6},
        {"DirBlurFull", restingParametersWith({{kDirBlur, 1.0f}})},
        {"DirBlurHalfWithBeat", restingParametersWith({{kDirBlur, 0.5f}, {kBeatPulse, 0.6f}}), 2},
        {"BlurVibeFull", restingParametersWith({{kBlurVibe, 1.0f}}), 3},
        {"BlurAndVibeInTiles", restingParametersWith({{kFlyEye, 0.25f}, {kDirBlur, 0.8f}, {kBlurVibe, 0.7f}}), 2},
        {"BlurVibeWithRings", restingParametersWith({{kBlurVibe, 0.9f}, {kLucy, 0.5f}, {kDirBlur, 0.3f}}), 12},
    };
    return cases;
}

// RenderTest is already a fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would add a second testing::Test base.
class CoordinateChainTest : public RenderTest, public ::testing::WithParamInterface<CoordinateCase> {};

// Renders a row's frames with one instance, then checks the last picture twice: it must fit the
// reference warped with the same parameters, clocks and sampler, and it must not fit the unwarped
// one.
TEST_P(CoordinateChainTest, FetchesWhereTheReferenceSays) {
    const CoordinateCase& row = GetParam();
    const CoordinateSampler sampler{kCoordinateTextureSize, row.wrap};
    const Texture& input = coordinateTexture(sampler);
    PluginInstance instance = makeInstance(row.values);
    Framebuffer output = makeFramebuffer(kWidth, kHeight);
    // The instance must live through the whole loop, because its clocks add up from frame to
    // frame; a new instance for each frame would stay at the first step.
    for (int frame = 0; frame < row.frames; ++frame) {
        ASSERT_NO_FATAL_FAILURE(renderFrame(instance, input, output));
    }
    const Readback picture = Readback::read(output.name(), output.rect());

    // The model has to take as many steps as the instance did, otherwise rings and bars are
    // compared at different phases.
    const EffectClocks clocks = EffectClocks::afterFrames(row.frames, row.values);
    ProbeOutcome outcome;
    EXPECT_TRUE(probeEach(picture, output.rect(), referencePicture(output.rect(), row.values, clocks, sampler),
                          static_cast<int>(kWidth * kHeight * row.comparedShare), &outcome));

    // The case would prove nothing if its parameters left the picture as it was.
    const ProbeOutcome unwarped = countMismatches(picture, output.rect(), unwarpedPicture(output.rect(), sampler));
    // More than 307 of the 6144 pixels, about 5 percent, have to differ from the unwarped picture.
    EXPECT_GT(unwarped.mismatched, kWidth * kHeight / 20) << "the parameters hardly change the picture";
}

// The row's name becomes part of the test's name, so it must be unique in the table and hold only
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Table, CoordinateChainTest, ::testing::ValuesIn(coordinateCases()),
                         [](const ::testing::TestParamInfo<CoordinateCase>& info) { return info.param.name; });

// The clocks as frames see them: advanced before the first draw, and held when a speed is 0.
class EffectClockTest : public RenderTest {
protected:
    // Reads back only after the last frame. A second call with the same instance carries on from
    // the clocks the first call left, which the stopped-bars test relies on.
    Readback render(PluginInstance& instance, const Framebuffer& output, int frames) {
        for (int frame = 0; frame < frames; ++frame)
            renderFrame(instance, coordinateTexture(sampler_), output);
        return Readback::read(output.name(), output.rect());
    }

    // The input texture and the reference both take their size and wrap mode from here, so they
    // cannot disagree.
    const CoordinateSampler sampler_{kCoordinateTextureSize, GL_REPEAT};
};

TEST_F(EffectClockTest, FirstFrameAlreadyRunsOneStepOfTheClock) {
    // At 4.0 the ring strength is 4.0 * 0.2 = 0.8. One clock step turns the wave by 0.016 * 4 =
    // 0.064 radians, which can move a fetch half a picture from the centre by about 0.8 * 0.064 *
    // 0.5 = 0.026, or 26 of 1024 texels.
    const ParameterValues values = restingParametersWith({{kLucy, 4.0f}});
    PluginInstance instance = makeInstance(values);
    Framebuffer output = makeFramebuffer(kWidth, kHeight);
    const Readback picture = render(instance, output, 1);

    // Builds the reference for a chosen time directly, without advance, so that times the instance
    // should not be at can be tried too.
    auto atTime = [&](float time) {
        EffectClocks clocks;
        clocks.time = time;
        return referencePicture(output.rect(), values, clocks, sampler_);
    };
    // 0.016 is the time after one advance from 0. The count, 6144 * 2 / 5 = 2457, equals the
    // table's default share.
    EXPECT_TRUE(probeEach(picture, output.rect(), atTime(0.016f), kWidth * kHeight * 2 / 5));
    // The rings are strong enough that a clock one step early or late shows.
    for (float wrongTime : {0.0f, 0.032f}) {
        const ProbeOutcome wrong = countMismatches(picture, output.rect(), atTime(wrongTime));
        // The limit is a twentieth of the compared pixels, not of the whole picture, since the
        // number compared can vary with the reference.
        EXPECT_GT(wrong.mismatched, wrong.compared / 20) << "the picture also fits uTime = " << wrongTime;
    }
}

// Three frames with moving bars and two with both speeds at 0 must end at the phases the third
// frame reached.
TEST_F(EffectClockTest, BarsStoppedAtSpeedZeroKeepTheirPhase) {
    ParameterValues moving = restingParametersWith({{kHBarsCount, 0.5f},
                                                    {kHBarsLevel, 1.0f},
                                                    {kHBarsSpeed, 0.8f},
                                                    {kVBarsCount, 0.3f},
                                                    {kVBarsLevel, 0.6f},
                                                    {kVBarsSpeed, 0.5f}});
    ParameterValues stopped = moving;
    // Only the speeds change; counts and levels stay, so the bars are still drawn and their shift
    // shows the phase that was kept.
    stopped[kHBarsSpeed] = 0.0f;
    stopped[kVBarsSpeed] = 0.0f;
    PluginInstance instance = makeInstance(moving);
    Framebuffer output = makeFramebuffer(kWidth, kHeight);
    ASSERT_NO_FATAL_FAILURE(render(instance, output, 3));
    applyParameters(instance, stopped);
    const Readback picture = render(instance, output, 2);

    // Three moving steps give the phases 0.8 * 0.1 * 3 = 0.24 and 0.5 * 0.1 * 3 = 0.15. The two
    // stopped steps add 0 to both, while time still goes on from 0.048 to 0.08.
    EffectClocks clocks = EffectClocks::afterFrames(3, moving);
    clocks.advance(stopped);
    clocks.advance(stopped);
    EXPECT_TRUE(probeEach(picture, output.rect(), referencePicture(output.rect(), stopped, clocks, sampler_),
                          kWidth * kHeight * 2 / 5));
    const ProbeOutcome unshifted = countMismatches(picture, output.rect(), unwarpedPicture(output.rect(), sampler_));
    // At phase 0 the sine in barShift is 0 and no bar moves, so a reset would give the unwarped
    // picture. More than 1536 pixels must differ from it.
    EXPECT_GT(unshifted.mismatched, kWidth * kHeight / 4) << "the bars jumped back to phase 0";
}

}  // namespace
}  // namespace fractalume::render_test
