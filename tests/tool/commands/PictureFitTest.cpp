// Photos as people take them: a portrait picture rendered into a landscape frame under each fit
// (contain: whole, with black bars; cover: filling the frame, its top and bottom cut off; stretch:
// pulled to the frame's shape), in render and in the sheet; and the EXIF orientation of a JPEG,
// every one of the eight, turning and mirroring the picture as the camera meant it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/support/ToolTestSupport.h"

namespace fractalume::tool_tests {
namespace {

// A picture whose colour says where it is: red four steps per column, green two per row.
constexpr int kPictureWidth = 64, kPictureHeight = 128;
host::Image coordinatePicture() {
    host::Image picture(kPictureWidth, kPictureHeight);
    for (int y = 0; y < kPictureHeight; ++y)
        for (int x = 0; x < kPictureWidth; ++x)
            picture.setPixel(x, y,
                             host::Rgba8{static_cast<std::uint8_t>(4 * x), static_cast<std::uint8_t>(2 * y), 128, 255});
    return picture;
}

// Where the picture shows in a frame, and which part of it: picture columns [fromX, fromX +
// fromWidth) and rows [fromY, fromY + fromHeight) onto the frame's [intoX, intoX + intoWidth) and
// [intoY, intoY + intoHeight), counted from the top left.
struct Placement {
    double fromX, fromY, fromWidth, fromHeight;
    int intoX, intoY, intoWidth, intoHeight;
};

struct Fit {
    const char* name;
    Placement (*place)(int width, int height);
};

// The sizes of these tests put a 1:2 picture into frames of 16:9: every edge falls on a pixel.
const Fit kFits[] = {
    {"contain",
     [](int width, int height) {
         const int shown = height * kPictureWidth / kPictureHeight;
         return Placement{0, 0, kPictureWidth, kPictureHeight, (width - shown) / 2, 0, shown, height};
     }},
    {"cover",
     [](int width, int height) {
         const double rows = static_cast<double>(kPictureWidth) * height / width;
         return Placement{0, (kPictureHeight - rows) / 2, kPictureWidth, rows, 0, 0, width, height};
     }},
    {"stretch",
     [](int width, int height) { return Placement{0, 0, kPictureWidth, kPictureHeight, 0, 0, width, height}; }},
};

// The colour the fitted picture has at frame pixel (x, y): black outside the placement, else
// the picture sampled linearly at the matching point (its colours are linear in x and y, so
// the sample is the coordinate itself). The edge pixels of the placement are filtered with what
// lies beyond it and are not compared.
std::optional<RgbaF> fittedColour(const Placement& at, int x, int y) {
    const bool inside = x >= at.intoX && x < at.intoX + at.intoWidth && y >= at.intoY && y < at.intoY + at.intoHeight;
    if (!inside)
        return toFloat(host::Rgba8{0, 0, 0, 255});
    if (x == at.intoX || x == at.intoX + at.intoWidth - 1 || y == at.intoY || y == at.intoY + at.intoHeight - 1)
        return std::nullopt;
    const double px = at.fromX + (x - at.intoX + 0.5) * at.fromWidth / at.intoWidth - 0.5;
    const double py = at.fromY + (y - at.intoY + 0.5) * at.fromHeight / at.intoHeight - 0.5;
    return RgbaF{static_cast<float>(4 * std::clamp(px, 0.0, kPictureWidth - 1.0) / 255.0),
                 static_cast<float>(2 * std::clamp(py, 0.0, kPictureHeight - 1.0) / 255.0), 128 / 255.0f, 1.0f};
}

class PictureFit : public ::testing::TestWithParam<Fit> {
protected:
    void SetUp() override { writePng(coordinatePicture(), picture); }
    ScratchFolder folder;
    const std::string picture = folder.path("portrait.png");
};

TEST_P(PictureFit, RenderPlacesAPortraitPictureInALandscapeFrame) {
    const CommandResult result = runFractalume({"render", "-i", picture, "-o", folder.path("out.png"), "--size",
                                                "256x144", "--frames", "1", "--fit", GetParam().name});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    const host::Image out = loadPng(folder.path("out.png"));
    ASSERT_EQ(out.width(), 256);
    ASSERT_EQ(out.height(), 144);
    const Placement at = GetParam().place(256, 144);
    EXPECT_TRUE(probeImageEach(out, [&](int x, int y) { return fittedColour(at, x, y); }));
}

TEST_P(PictureFit, TheSheetPlacesItInEveryTile) {
    const CommandResult result = runFractalume({"sheet", "-i", picture, "-o", folder.path("sheet.png"), "--tile-size",
                                                "64x36", "--frames", "1", "--fit", GetParam().name});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    const host::Image sheet = loadPng(folder.path("sheet.png"));
    // Row 2 is Hue: at 0 (its first column) and at 1 (three whole turns, its last) the effect
    // changes nothing, so those tiles are the fitted picture itself.
    constexpr int kGap = 4, kRowHeight = 36 + 2 * 12 + kGap;
    const Placement at = GetParam().place(64, 36);
    for (const int column : {0, 4}) {
        SCOPED_TRACE("Hue tile " + std::to_string(column));
        host::Image tile(64, 36);
        for (int y = 0; y < 36; ++y)
            for (int x = 0; x < 64; ++x)
                tile.setPixel(x, y, sheet.pixel(kGap + column * (64 + kGap) + x, kGap + 2 * kRowHeight + y));
        EXPECT_TRUE(probeImageEach(tile, [&](int x, int y) { return fittedColour(at, x, y); }));
    }
}

INSTANTIATE_TEST_SUITE_P(Fits, PictureFit, ::testing::ValuesIn(kFits),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PictureFitChoice, ContainIsTheDefaultAndOtherWordsAreRefused) {
    ScratchFolder folder;
    writePng(coordinatePicture(), folder.path("portrait.png"));
    const CommandResult byDefault = runFractalume({"render", "-i", folder.path("portrait.png"), "-o",
                                                   folder.path("out.png"), "--size", "256x144", "--frames", "1"});
    ASSERT_EQ(byDefault.exitStatus, 0) << byDefault.err;
    const Placement at = kFits[0].place(256, 144);
    EXPECT_TRUE(probeImageEach(loadPng(folder.path("out.png")), [&](int x, int y) { return fittedColour(at, x, y); }));

    for (const char* command : {"render", "sheet", "preview"}) {
        std::vector<std::string> arguments = {command, "--fit", "fill"};
        if (std::string(command) != "preview")
            arguments.insert(arguments.end(), {"-o", folder.path("x.png")});
        const CommandResult refused = runFractalume(arguments);
        EXPECT_EQ(refused.exitStatus, 2) << command;
        EXPECT_EQ(refused.err,
                  std::string("fractalume ") + command + ": --fit 'fill' is not contain, cover or stretch\n");
    }
}

// A portrait video is fitted by ffmpeg as it is decoded, under the same rules: bars only when
// contained, the picture's colour everywhere else.
TEST(PictureFitOfAVideo, BarsOnlyWhenContained) {
    if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "ffmpeg is not installed";
    ScratchFolder folder;
    const std::string clip = folder.path("portrait.mp4");
    const std::string make =
        "ffmpeg -v error -f lavfi -i color=c=0xc0c0c0:size=32x64:rate=10 -frames:v 3 "
        "-pix_fmt yuv420p -c:v libx264 '" +
        clip + "'";
    ASSERT_EQ(std::system(make.c_str()), 0) << make;
    for (const Fit& fit : kFits) {
        SCOPED_TRACE(fit.name);
        const CommandResult result =
            runFractalume({"render", "-i", clip, "-o", folder.path("out.png"), "--size", "128x72", "--fit", fit.name});
        ASSERT_EQ(result.exitStatus, 0) << result.err;
        const host::Image out = loadPng(folder.path("out.png"));
        const bool contain = std::string(fit.name) == "contain";
        // Contained, 32x64 shows as 36x72 from column 46.
        EXPECT_TRUE(probeImageEach(out, [&](int x, int) -> std::optional<RgbaF> {
            if (contain && (x == 45 || x == 46 || x == 81 || x == 82))
                return std::nullopt;
            const bool bar = contain && (x < 46 || x >= 82);
            return toFloat(bar ? host::Rgba8{0, 0, 0, 255} : host::Rgba8{192, 192, 192, 255});
        }));
    }
}

// EXIF orientations: which corner of the stored picture each corner of the picture as seen
// shows, from the definitions (the stored first row at the top, bottom, left or right, and the
// first column at the left, right, top or bottom of what is seen).
enum Corner { TopLeft, TopRight, BottomLeft, BottomRight };
struct Orientation {
    int value;
    bool turned;      // width and height trade places
    Corner shows[4];  // at the top left, top right, bottom left and bottom right
};
const Orientation kOrientations[] = {
    {1, false, {TopLeft, TopRight, BottomLeft, BottomRight}}, {2, false, {TopRight, TopLeft, BottomRight, BottomLeft}},
    {3, false, {BottomRight, BottomLeft, TopRight, TopLeft}}, {4, false, {BottomLeft, BottomRight, TopLeft, TopRight}},
    {5, true, {TopLeft, BottomLeft, TopRight, BottomRight}},  {6, true, {BottomLeft, TopLeft, BottomRight, TopRight}},
    {7, true, {BottomRight, TopRight, BottomLeft, TopLeft}},  {8, true, {TopRight, BottomRight, TopLeft, BottomLeft}},
};
const host::Rgba8 kCornerColours[] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};

// A 48x32 picture of four quarters, one colour each.
host::Image quarters() {
    host::Image picture(48, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 48; ++x)
            picture.setPixel(x, y, kCornerColours[(y < 16 ? 0 : 2) + (x < 24 ? 0 : 1)]);
    return picture;
}

std::size_t lineCount(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// The quarter colour nearest to a pixel (JPEG keeps colours only nearly).
int nearestCorner(host::Rgba8 pixel) {
    int best = 0, bestDistance = 1 << 30;
    for (int corner = 0; corner < 4; ++corner) {
        const host::Rgba8 c = kCornerColours[corner];
        const int distance =
            (c.r - pixel.r) * (c.r - pixel.r) + (c.g - pixel.g) * (c.g - pixel.g) + (c.b - pixel.b) * (c.b - pixel.b);
        if (distance < bestDistance)
            best = corner, bestDistance = distance;
    }
    return best;
}

class PhotoOrientation : public ::testing::TestWithParam<Orientation> {};

TEST_P(PhotoOrientation, TurnsAndMirrorsTheStillAsTheCameraMeantIt) {
    const Orientation& orientation = GetParam();
    ScratchFolder folder;
    // Phones write either byte order.
    for (const bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "Motorola byte order" : "Intel byte order");
        const std::string photo = folder.path("photo.jpg");
        writeJpeg(quarters(), photo, orientation.value, bigEndian);
        const CommandResult result =
            runFractalume({"render", "-i", photo, "-o", folder.path("out.png"), "--frames", "1"});
        ASSERT_EQ(result.exitStatus, 0) << result.err;
        const host::Image out = loadPng(folder.path("out.png"));
        ASSERT_EQ(out.width(), orientation.turned ? 32 : 48);
        ASSERT_EQ(out.height(), orientation.turned ? 48 : 32);
        const int w = out.width(), h = out.height();
        const int seenAt[4][2] = {{w / 4, h / 4}, {w * 3 / 4, h / 4}, {w / 4, h * 3 / 4}, {w * 3 / 4, h * 3 / 4}};
        for (int corner = 0; corner < 4; ++corner)
            EXPECT_EQ(nearestCorner(out.pixel(seenAt[corner][0], seenAt[corner][1])), orientation.shows[corner])
                << "the quarter seen at corner " << corner;
    }
}

INSTANTIATE_TEST_SUITE_P(AllEight, PhotoOrientation, ::testing::ValuesIn(kOrientations),
                         [](const auto& info) { return "Orientation" + std::to_string(info.param.value); });

// An EXIF block that lies: an orientation that is none of the eight, or the first entries beyond
// the block's end, leaves the picture as it is stored; a count of entries larger than the block
// holds costs only the ones that are not there (the orientation, first, still turns it).
TEST(PhotoOrientationThatLies, IsReadOnlyAsFarAsItIsSound) {
    ScratchFolder folder;
    const std::string photo = folder.path("photo.jpg");
    writeJpeg(quarters(), photo, 6);
    const std::string upright = readFile(photo);
    // After the JPEG's start (2 bytes), the segment's marker and length (4), "Exif\0\0" (6) and
    // the TIFF header's byte order and 42 (4) come the offset of the first entries (4 bytes) and
    // their count (2); the orientation's value is 8 bytes into its entry.
    const auto patched = [&](std::size_t at, const std::string& bytes) {
        std::string jpeg = upright;
        jpeg.replace(at, bytes.size(), bytes);
        return jpeg;
    };
    const struct {
        const char* what;
        std::string jpeg;
        bool turned;
    } lies[] = {
        {"orientation 9", patched(22 + 8, std::string("\x09\x00", 2)), false},
        {"orientation 65535", patched(22 + 8, std::string("\xff\xff", 2)), false},
        {"entries far beyond the block", patched(16, std::string("\xf0\xff\xff\x7f", 4)), false},
        {"65535 entries", patched(20, std::string("\xff\xff", 2)), true},
    };
    for (const auto& lie : lies) {
        SCOPED_TRACE(lie.what);
        writeFile(photo, lie.jpeg);
        const CommandResult result =
            runFractalume({"render", "-i", photo, "-o", folder.path("out.png"), "--frames", "1"});
        ASSERT_EQ(result.exitStatus, 0) << result.err;
        EXPECT_EQ(lineCount(result.err), 1u) << result.err;
        const host::Image out = loadPng(folder.path("out.png"));
        ASSERT_EQ(out.width(), lie.turned ? 32 : 48);
        ASSERT_EQ(out.height(), lie.turned ? 48 : 32);
        EXPECT_EQ(nearestCorner(out.pixel(out.width() / 4, out.height() / 4)), lie.turned ? BottomLeft : TopLeft);
    }
}

// A sequence of phone photos, one held upright and one on its side, into one landscape video
// frame: each frame is turned upright and fitted whole.
TEST(PhotoOrientationInASequence, EachFrameIsTurnedAndFitted) {
    ScratchFolder folder;
    std::filesystem::create_directory(folder.path("in"));
    writeJpeg(quarters(), folder.path("in/0.jpg"), 1);
    writeJpeg(quarters(), folder.path("in/1.jpg"), 6);
    const CommandResult result =
        runFractalume({"render", "-i", folder.path("in/%d.jpg"), "-o", folder.path("out/%d.png")});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_NE(result.err.find("'" + folder.path("in/1.jpg") + "' is 32x48, not 48x32"), std::string::npos)
        << result.err;
    const host::Image upright = loadPng(folder.path("out/1.png"));
    ASSERT_EQ(upright.width(), 48);
    // 32x48 contained in 48x32: 21 columns wide (32 * 32 / 48), from column 13.
    EXPECT_EQ(nearestCorner(upright.pixel(13 + 5, 8)), BottomLeft);
    EXPECT_EQ(nearestCorner(upright.pixel(13 + 16, 8)), TopLeft);
    EXPECT_TRUE(probeImagePixel(upright, 4, 16, host::Rgba8{0, 0, 0, 255})) << "a bar on the left";
    EXPECT_TRUE(probeImagePixel(upright, 43, 16, host::Rgba8{0, 0, 0, 255})) << "a bar on the right";
}

}  // namespace
}  // namespace fractalume::tool_tests
