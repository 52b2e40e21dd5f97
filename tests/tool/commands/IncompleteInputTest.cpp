// Inputs that are not all there: a video whose middle is damaged, so that it ends before the
// frame count its container states; a sequence with a frame missing; a sequence with a frame of
// another size. Each is said in one line; where the output could not be what was asked, the run
// fails and writes nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/support/ToolTestSupport.h"

namespace fractalume::tool_tests {
namespace {

std::size_t lineCount(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST(IncompleteInput, AVideoDamagedInTheMiddleFailsNamingTheFramesItStatesAndDecoded) {
    if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "ffmpeg is not installed";
    ScratchFolder folder;
    const std::string clip = folder.path("clip.mp4");
    const std::string make =
        "ffmpeg -v error -f lavfi -i testsrc=size=64x48:rate=25 -frames:v 100 -pix_fmt yuv420p "
        "-c:v libx264 -preset veryfast '" +
        clip + "'";
    ASSERT_EQ(std::system(make.c_str()), 0) << make;
    // The middle of the file, where the frames' data lie, zeroed; its index at the end still
    // states 100 frames.
    std::string bytes = readFile(clip);
    ASSERT_GT(bytes.size(), 1000u);
    std::fill(bytes.begin() + static_cast<long>(bytes.size() * 3 / 10),
              bytes.begin() + static_cast<long>(bytes.size() * 7 / 10), '\0');
    writeFile(clip, bytes);

    for (const std::string output : {"last.png", "frames/%03d.png"}) {
        SCOPED_TRACE(output);
        const CommandResult result = runFractalume({"render", "-i", clip, "-o", folder.path(output)});
        EXPECT_EQ(result.exitStatus, 1) << result.err;
        EXPECT_NE(result.err.find("fractalume render: cannot read video '" + clip +
                                  "': it states 100 frames, but "
                                  "ffmpeg decoded only "),
                  std::string::npos)
            << result.err;
        EXPECT_NE(result.err.find("; the file is damaged or cut short\n"), std::string::npos) << result.err;
        EXPECT_FALSE(std::filesystem::exists(folder.path("last.png")));
        EXPECT_FALSE(std::filesystem::exists(folder.path("frames/000.png")));
    }
    // The frames before the damage are good: a render that stops short of it succeeds.
    const CommandResult early = runFractalume({"render", "-i", clip, "-o", folder.path("early.png"), "--frames", "5"});
    EXPECT_EQ(early.exitStatus, 0) << early.err;
}

// A cut made without re-encoding keeps every stored frame in the file and presents fewer (an
// edit list): its stated count is not what a sound decode gives, and ffmpeg says nothing.
TEST(IncompleteInput, AVideoCutWithoutReencodingRendersEveryFrameItPresents) {
    if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "ffmpeg is not installed";
    ScratchFolder folder;
    const std::string whole = folder.path("whole.mp4"), cut = folder.path("cut.mp4");
    const std::string make =
        "ffmpeg -v error -f lavfi -i testsrc=size=64x48:rate=30 -frames:v 90 -pix_fmt yuv420p "
        "-c:v libx264 -preset veryfast '" +
        whole + "' && ffmpeg -v error -ss 0.5 -i '" + whole + "' -c copy '" + cut + "'";
    ASSERT_EQ(std::system(make.c_str()), 0) << make;
    const CommandResult result = runFractalume({"render", "-i", cut, "-o", folder.path("frames/%03d.png")});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_TRUE(std::filesystem::exists(folder.path("frames/000.png")));
    EXPECT_TRUE(std::filesystem::exists(folder.path("frames/060.png")));
}

TEST(IncompleteInput, ASequenceWithAFrameMissingFailsNamingIt) {
    ScratchFolder folder;
    std::filesystem::create_directory(folder.path("in"));
    for (int frame = 0; frame < 10; ++frame)
        if (frame != 5)
            writePng(host::Image(16, 12, host::Rgba8{0, 128, 0, 255}),
                     folder.path("in/00" + std::to_string(frame) + ".png"));
    const CommandResult result =
        runFractalume({"render", "-i", folder.path("in/%03d.png"), "-o", folder.path("out-%03d.png")});
    EXPECT_EQ(result.exitStatus, 1) << result.err;
    EXPECT_EQ(result.err, "fractalume render: cannot read '" + folder.path("in/%03d.png") + "': frame '" +
                              folder.path("in/005.png") + "' is missing, though frames up to '" +
                              folder.path("in/009.png") + "' follow; number the frames without a gap\n");
    EXPECT_FALSE(std::filesystem::exists(folder.path("out-000.png")));

    // Files that only look like frames (another width of number, a temporary) are no gap.
    std::filesystem::remove(folder.path("in/006.png"));
    for (int frame = 7; frame < 10; ++frame)
        std::filesystem::rename(folder.path("in/00" + std::to_string(frame) + ".png"),
                                folder.path("in/000" + std::to_string(frame) + ".png"));
    writeFile(folder.path("in/.006.partial-1-1.png"), "");
    const CommandResult five =
        runFractalume({"render", "-i", folder.path("in/%03d.png"), "-o", folder.path("out-%03d.png")});
    EXPECT_EQ(five.exitStatus, 0) << five.err;
    EXPECT_TRUE(std::filesystem::exists(folder.path("out-004.png")));
    EXPECT_FALSE(std::filesystem::exists(folder.path("out-005.png")));
}

TEST(IncompleteInput, AFrameOfAnotherSizeIsFittedIntoTheOutputWithOneWarning) {
    ScratchFolder folder;
    std::filesystem::create_directory(folder.path("in"));
    const host::Rgba8 green{0, 128, 0, 255}, yellow{255, 255, 0, 255};
    for (int frame = 0; frame < 6; ++frame)
        writePng(frame == 3 ? host::Image(32, 32, yellow) : host::Image(64, 48, green),
                 folder.path("in/00" + std::to_string(frame) + ".png"));
    const CommandResult result =
        runFractalume({"render", "-i", folder.path("in/%03d.png"), "-o", folder.path("out-%03d.png")});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_NE(result.err.find("fractalume render: warning: frame '" + folder.path("in/003.png") +
                              "' is 32x32, not 64x48 as the sequence's first; frames of another size are fitted "
                              "into the 64x48 output (--fit contain)\n"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(lineCount(result.err), 2u) << "the warning and the summary:\n" << result.err;

    // Contained: 48x48 in the middle of 64x48, black bars of 8 columns on either side.
    const host::Image fitted = loadPng(folder.path("out-003.png"));
    ASSERT_EQ(fitted.width(), 64);
    ASSERT_EQ(fitted.height(), 48);
    EXPECT_TRUE(probeImageEach(fitted, [&](int x, int) -> std::optional<RgbaF> {
        if (x == 7 || x == 8 || x == 55 || x == 56)
            return std::nullopt;  // the picture's edge, filtered
        return toFloat(x < 8 || x >= 56 ? host::Rgba8{0, 0, 0, 255} : yellow);
    }));
    EXPECT_TRUE(probeImageEach(loadPng(folder.path("out-004.png")),
                               [&](int, int) -> std::optional<RgbaF> { return toFloat(green); }));
}

}  // namespace
}  // namespace fractalume::tool_tests
