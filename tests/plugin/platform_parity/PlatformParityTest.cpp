// The Windows DLL under Wine against the Linux .so on the same Mesa driver: every frame of every
// case byte for byte the same, in both profiles. The Linux frames come from the Linux build's
// platform_pictures, run just before as this test's fixture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/plugin/platform_parity/PlatformCases.h"

namespace fractalume::platform_parity {
namespace {

std::string describe(const host::Rgba8& p) {
    return "(" + std::to_string(p.r) + ", " + std::to_string(p.g) + ", " + std::to_string(p.b) + ", " +
           std::to_string(p.a) + ")";
}

std::string firstDifference(const host::Image& linuxFrame, const host::Image& windowsFrame) {
    for (int y = 0; y < linuxFrame.height(); ++y)
        for (int x = 0; x < linuxFrame.width(); ++x)
            if (linuxFrame.pixel(x, y) != windowsFrame.pixel(x, y))
                return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + "): Linux " +
                       describe(linuxFrame.pixel(x, y)) + ", Windows " + describe(windowsFrame.pixel(x, y));
    return "none";
}

class PlatformParityTest : public ::testing::TestWithParam<host::GlProfile> {};

TEST_P(PlatformParityTest, EveryFrameIsByteIdenticalToTheLinuxPlugin) {
    const std::string linuxFile = std::string(FRACTALUME_LINUX_PICTURES) + "/" + picturesFileName(GetParam());
    auto linuxFrames = readPictures(linuxFile);
    ASSERT_TRUE(linuxFrames.ok()) << linuxFrames.error();
    auto windowsFrames = renderCases(FRACTALUME_PLUGIN, GetParam());
    ASSERT_TRUE(windowsFrames.ok()) << windowsFrames.error();

    const size_t expected = caseNames().size() * kFramesPerCase;
    ASSERT_EQ(linuxFrames->size(), expected) << linuxFile;
    ASSERT_EQ(windowsFrames->size(), expected);
    for (size_t i = 0; i < expected; ++i)
        EXPECT_EQ((*linuxFrames)[i].bytes(), (*windowsFrames)[i].bytes())
            << caseNames()[i / kFramesPerCase] << ", frame " << i % kFramesPerCase + 1 << ": first difference at "
            << firstDifference((*linuxFrames)[i], (*windowsFrames)[i]);
    // Pictures that did not move would pass vacuously: the cases must differ from each other.
    EXPECT_NE((*windowsFrames)[kFramesPerCase - 1].bytes(), (*windowsFrames)[2 * kFramesPerCase - 1].bytes());
}

INSTANTIATE_TEST_SUITE_P(Profiles, PlatformParityTest,
                         ::testing::Values(host::GlProfile::Compatibility, host::GlProfile::Core),
                         [](const ::testing::TestParamInfo<host::GlProfile>& info) {
                             return std::string(host::profileName(info.param));
                         });

}  // namespace
}  // namespace fractalume::platform_parity
