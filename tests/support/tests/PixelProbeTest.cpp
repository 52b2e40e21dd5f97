// The shared probe at the edges of its tolerance: every group's pixel checks stand on it, so a
// rounding slip here would pass wrong pictures or fail right ones everywhere.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "tests/support/PixelProbe.h"

namespace fractalume::test_support {
namespace {

using host::Image;

struct StepCase {
    const char* name;
    int base;   // the channel value expected
    int steps;  // how far the value seen is from it
    ChannelTolerance tolerance;
    bool passes;
};

class ProbeStepTest : public ::testing::TestWithParam<StepCase> {};

// Every base value, so a float rounding at any magnitude would show.
TEST_P(ProbeStepTest, ComparesWholeStepsOfTheStorage) {
    const StepCase c = GetParam();
    for (int base = 0; base + c.steps <= 255; ++base) {
        SCOPED_TRACE("value " + std::to_string(base));
        const Rgba8 expected{static_cast<std::uint8_t>(base), 0, 0, 255};
        const Rgba8 seen{static_cast<std::uint8_t>(base + c.steps), 0, 0, 255};
        const Image expectedPicture(2, 2, expected);
        const Image seenPicture(2, 2, seen);
        EXPECT_EQ(static_cast<bool>(probeSamePicture(expectedPicture, seenPicture, c.tolerance)), c.passes);
        EXPECT_EQ(static_cast<bool>(probeImagePixel(seenPicture, 1, 1, expected, c.tolerance)), c.passes);
    }
}

INSTANTIATE_TEST_SUITE_P(Tolerances, ProbeStepTest,
                         ::testing::Values(StepCase{"ThreeStepsWithinTheStorageTolerance", 0, 3, kChannelTolerance,
                                                    true},
                                           StepCase{"FourStepsBeyondIt", 0, 4, kChannelTolerance, false},
                                           StepCase{"ExactAcceptsTheSameValue", 0, 0, kExactChannels, true},
                                           StepCase{"ExactRefusesOneStep", 0, 1, kExactChannels, false}),
                         [](const ::testing::TestParamInfo<StepCase>& info) { return std::string(info.param.name); });

// Against a colour computed in 0..1 (a CPU reference) the comparison is made in that range, as the
// render group's references need; a difference of exactly three steps may then round either way,
// so the edges are checked a step inside and outside.
TEST(ChannelTolerance, AgainstAColourInZeroToOneIsThreeStepsToo) {
    for (int base = 0; base + 4 <= 255; ++base) {
        SCOPED_TRACE("value " + std::to_string(base));
        const RgbaF expected = toFloat(Rgba8{static_cast<std::uint8_t>(base), 0, 0, 255});
        EXPECT_TRUE(matches(Rgba8{static_cast<std::uint8_t>(base + 2), 0, 0, 255}, expected));
        EXPECT_FALSE(matches(Rgba8{static_cast<std::uint8_t>(base + 4), 0, 0, 255}, expected));
        EXPECT_FALSE(matches(Rgba8{static_cast<std::uint8_t>(base + 1), 0, 0, 255}, expected, kExactChannels));
    }
}

TEST(ChannelTolerance, IsThreeStepsOfEightBitStorage) {
    EXPECT_EQ(kChannelTolerance.steps, 3);
    EXPECT_EQ(kChannelTolerance.maximum(), 255.0f);
    EXPECT_EQ(kChannelTolerance.normalised(), 3.0f / 255.0f);
}

TEST(PixelProbe, ReportNamesThePixelTheColourExpectedAndTheColourSeen) {
    Image expected(4, 3, Rgba8{10, 20, 30, 255});
    Image seen = expected;
    seen.setPixel(2, 1, Rgba8{10, 90, 30, 255});
    const ::testing::AssertionResult result = probeSamePicture(expected, seen);
    ASSERT_FALSE(result);
    const std::string message = result.message();
    EXPECT_NE(message.find("1 of 12 pixels"), std::string::npos) << message;
    EXPECT_NE(message.find("pixel (2, 1) from the top left"), std::string::npos) << message;
    EXPECT_NE(message.find("expected (10, 20, 30, 255)/255, seen (10, 90, 30, 255)/255"), std::string::npos) << message;
}

TEST(PixelProbe, ChannelsExpectedAsAnyValueAreNotCompared) {
    const Image seen(3, 3, Rgba8{200, 7, 99, 255});
    EXPECT_TRUE(probeImageEach(
        seen,
        [](int, int) {
            return std::optional<RgbaF>(RgbaF{kAnyValue, kAnyValue, kAnyValue, 1.0f});
        },
        kExactChannels));
    EXPECT_FALSE(probeImageEach(seen, [](int, int) {
        return std::optional<RgbaF>(RgbaF{kAnyValue, 0.0f, kAnyValue, 1.0f});
    }));
}

TEST(PixelProbe, PicturesOfDifferentSizesDiffer) {
    EXPECT_FALSE(probeSamePicture(Image(4, 3), Image(3, 4)));
    EXPECT_FALSE(probeImagePixel(Image(4, 3), 4, 0, Rgba8{}));
    EXPECT_FALSE(probeImageEach(Image(), [](int, int) { return std::optional<RgbaF>(); }));
}

}  // namespace
}  // namespace fractalume::test_support
