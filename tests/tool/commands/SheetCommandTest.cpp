#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "host/TestCard.h"
#include "tests/support/PluginParameters.h"
#include "tests/support/ToolTestSupport.h"
#include "tests/support/ValueOrFail.h"

namespace fractalume::tool_tests {
namespace {

constexpr int kTileWidth = 40, kTileHeight = 24, kGap = 4, kLabel = 12;
// A row is its tiles, a line of tile labels and a line for the companions' caption.
constexpr int kRowHeight = kTileHeight + 2 * kLabel + kGap;

// The sheet of the built plugin with 40x24 tiles after the given number of frames.
host::Image makeSheet(const ScratchFolder& folder, const char* frames) {
    const auto result =
        runFractalume({"sheet", "-o", folder.path("sheet.png"), "--tile-size", "40x24", "--frames", frames});
    if (result.exitStatus != 0)
        throw SetUpFailure("fractalume sheet failed: " + result.err);
    return loadPng(folder.path("sheet.png"));
}

TEST(SheetCommand, ShowsARowPerParameterAndFiveLabelledValues) {
    ScratchFolder folder;
    const host::Image sheet = makeSheet(folder, "3");
    const int rows = static_cast<int>(PluginParameters::readFile(ourPlugin()).size());
    EXPECT_EQ(sheet.width(), kGap + 5 * (kTileWidth + kGap));
    EXPECT_EQ(sheet.height(), kGap + rows * kRowHeight);

    // Row 2 is Hue, which turns hues by three times its value: the orange of the test card's
    // corner marker is another colour at 0.5 (one and a half turns) and orange again at 1.
    const int marker = host::testCardMarkerSize(kTileWidth, kTileHeight);
    const int markerY = kGap + 2 * kRowHeight + marker * 3 / 4;
    const auto markerX = [&](int column) { return kGap + column * (kTileWidth + kGap) + marker * 3 / 4; };
    EXPECT_TRUE(probeImagePixel(sheet, markerX(0), markerY, host::kTestCardMarkerColour));
    EXPECT_GT(sheet.pixel(markerX(2), markerY).b, 200) << "half a turn from orange is azure";
    EXPECT_TRUE(probeImagePixel(sheet, markerX(4), markerY, host::kTestCardMarkerColour));

    // Every label strip holds light text pixels.
    for (int row = 0; row < rows; ++row) {
        const int labelTop = kGap + row * kRowHeight + kTileHeight;
        EXPECT_GT(meanColour(sheet, kGap, labelTop, kTileWidth, kLabel).g, 0.12f) << "no label under row " << row;
    }
}

// Bars shift nothing without a count, a level and a phase that has moved, so their rows set
// the other two and say so; a row like Lucy's needs no companions and has no caption.
TEST(SheetCommand, BarRowsSetTheirCompanionsAndSaySo) {
    ScratchFolder folder;
    const host::Image sheet = makeSheet(folder, "10");
    const auto tileDifference = [&](int row, int columnA, int columnB) {
        double sum = 0.0;
        for (int y = 0; y < kTileHeight; ++y) {
            for (int x = 0; x < kTileWidth; ++x) {
                const auto a = sheet.pixel(kGap + columnA * (kTileWidth + kGap) + x, kGap + row * kRowHeight + y);
                const auto b = sheet.pixel(kGap + columnB * (kTileWidth + kGap) + x, kGap + row * kRowHeight + y);
                sum += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
            }
        }
        return sum / (kTileWidth * kTileHeight * 3 * 255.0);
    };
    const auto captionInk = [&](int row) {
        return meanColour(sheet, kGap, kGap + row * kRowHeight + kTileHeight + kLabel, 5 * kTileWidth, kLabel).g;
    };
    for (int barRow : {8, 9, 10, 11, 12, 13}) {
        EXPECT_GT(tileDifference(barRow, 0, 4), 0.02) << "row " << barRow << " shows no change across its values";
        EXPECT_GT(captionInk(barRow), 0.05f) << "row " << barRow << " has no caption";
    }
    EXPECT_LT(captionInk(0), 0.1f) << "Lucy's row needs no caption";
}

}  // namespace
}  // namespace fractalume::tool_tests
