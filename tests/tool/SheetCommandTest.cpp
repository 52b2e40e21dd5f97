#include <gtest/gtest.h>

#include "TestCard.h"
#include "ToolTestSupport.h"

namespace fractalume::tool_tests {
namespace {

constexpr int kTileWidth = 40, kTileHeight = 24, kGap = 4, kLabel = 12;

TEST(SheetCommand, ShowsARowPerParameterAndFiveLabelledValues) {
    ScratchFolder folder;
    const auto result = runFractalume({"sheet", "-o", folder.path("sheet.png"), "--tile-size", "40x24", "--frames", "3"});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    const host::Image sheet = loadPng(folder.path("sheet.png"));
    EXPECT_EQ(sheet.width(), kGap + 5 * (kTileWidth + kGap));
    EXPECT_EQ(sheet.height(), kGap + 15 * (kTileHeight + kLabel + kGap));

    // Row 2 is Hue, which turns hues by three times its value: the orange of the test card's
    // corner marker is another colour at 0.5 (one and a half turns) and orange again at 1.
    const int marker = host::testCardMarkerSize(kTileWidth, kTileHeight);
    const int markerY = kGap + 2 * (kTileHeight + kLabel + kGap) + marker * 3 / 4;
    const auto markerX = [&](int column) { return kGap + column * (kTileWidth + kGap) + marker * 3 / 4; };
    EXPECT_TRUE(pixelNear(sheet, markerX(0), markerY, host::kTestCardMarkerColour));
    EXPECT_GT(sheet.pixel(markerX(2), markerY).b, 200) << "half a turn from orange is azure";
    EXPECT_TRUE(pixelNear(sheet, markerX(4), markerY, host::kTestCardMarkerColour));

    // Every label strip holds light text pixels.
    for (int row = 0; row < 15; ++row) {
        const int labelTop = kGap + row * (kTileHeight + kLabel + kGap) + kTileHeight;
        EXPECT_GT(meanColour(sheet, kGap, labelTop, kTileWidth, kLabel).g, 0.12f) << "no label under row " << row;
    }
}

}  // namespace
}  // namespace fractalume::tool_tests
