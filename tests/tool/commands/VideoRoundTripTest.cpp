// Video in and out through ffmpeg; skipped where ffmpeg is not installed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "host/TestCard.h"
#include "tests/support/ToolTestSupport.h"

namespace fractalume::tool_tests {
namespace {

bool ffmpegInstalled() {
    // Both programs must be found, as probe needs ffprobe; the shell's status is 0 only then.
    return std::system("command -v ffmpeg >/dev/null 2>&1 && command -v ffprobe >/dev/null 2>&1") == 0;
}

// The format options strip section wrappers and key names, leaving bare values one to a line.
// Callers therefore compare with the newlines included. If the pipe cannot be opened the result is
// empty and such a comparison fails.
std::string probe(const std::string& path, const std::string& entries, const std::string& streams) {
    const std::string command = "ffprobe -v error -select_streams " + streams + " -show_entries " + entries +
                                " -of default=noprint_wrappers=1:nokey=1 '" + path + "' 2>/dev/null";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char chunk[256];
        // A line longer than the buffer arrives in several pieces, which appending joins again.
        while (std::fgets(chunk, sizeof chunk, pipe))
            output += chunk;
        pclose(pipe);
    }
    return output;
}

class VideoRoundTrip : public ::testing::TestWithParam<const char*> {
protected:
    // A skip in SetUp keeps the test body from running at all.
    void SetUp() override {
        if (!ffmpegInstalled())
            GTEST_SKIP() << "ffmpeg is not installed";
    }
    ScratchFolder folder;
};

TEST_P(VideoRoundTrip, FramesComeBackInNumberSizeAndOrientation) {
    const std::string video = folder.path(std::string("card") + GetParam());
    const auto made = runFractalume({"render", "-o", video, "--size", "96x54", "--frames", "8", "--fps", "10"});
    ASSERT_EQ(made.exitStatus, 0) << made.err;

    std::filesystem::create_directory(folder.path("frames"));
    // Without --frames the video itself sets the length, so a frame lost or doubled on either way
    // changes the count of 8.
    const auto read = runFractalume({"render", "-i", video, "-o", folder.path("frames/%02d.png")});
    ASSERT_EQ(read.exitStatus, 0) << read.err;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path("frames")),
                            std::filesystem::directory_iterator()),
              8);
    const host::Image first = loadPng(folder.path("frames/00.png"));
    ASSERT_EQ(first.width(), 96);
    ASSERT_EQ(first.height(), 54);
    // Lossy video keeps colours only roughly: the orange corner marker is still at the top left.
    const int marker = host::testCardMarkerSize(96, 54);
    // Averages the marker's inner quarter, from marker / 2 to marker on both axes, which evens out
    // compression noise.
    const host::RgbaF corner = meanColour(first, marker / 2, marker / 2, marker / 2, marker / 2);
    EXPECT_GT(corner.r, 0.75f) << "top-left marker";
    EXPECT_LT(corner.b, 0.3f) << "top-left marker";
    // The same patch after a half turn of the picture. The test fails only if all the conditions
    // for orange hold together, so other bright colours may stand here.
    const host::RgbaF oppositeCorner = meanColour(first, 96 - marker, 54 - marker, marker / 2, marker / 2);
    EXPECT_FALSE(oppositeCorner.r > 0.75f && oppositeCorner.b < 0.3f && oppositeCorner.g > 0.3f &&
                 oppositeCorner.g < 0.7f)
        << "the marker turned up at the bottom right";
}

// Test names allow no dot, so the name skips the parameter's first character: ".mp4" becomes
// "mp4".
INSTANTIATE_TEST_SUITE_P(Formats, VideoRoundTrip, ::testing::Values(".mp4", ".webm", ".gif"),
                         [](const auto& info) { return std::string(info.param + 1); });

TEST(VideoAudio, TheAudioOfAVideoInputIsKept) {
    // This test does not use the fixture, so it needs its own check.
    if (!ffmpegInstalled())
        GTEST_SKIP() << "ffmpeg is not installed";
    ScratchFolder folder;
    const std::string input = folder.path("with-sound.mp4");
    // Both lavfi sources run without end; -t 1 cuts the file to one second of test picture and
    // tone.
    const std::string make =
        "ffmpeg -v error -f lavfi -i testsrc=size=64x36:rate=10 -f lavfi -i sine=frequency=440 "
        "-t 1 -pix_fmt yuv420p -c:a aac '" +
        input + "'";
    ASSERT_EQ(std::system(make.c_str()), 0);
    const std::string output = folder.path("out.mp4");
    const auto result = runFractalume({"render", "-i", input, "-o", output, "--set", "Hue=0.1"});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    // Exactly one line means exactly one audio stream in the output.
    EXPECT_EQ(probe(output, "stream=codec_type", "a"), "audio\n");
    EXPECT_EQ(probe(output, "stream=width,height", "v:0"), "64\n36\n");
}

}  // namespace
}  // namespace fractalume::tool_tests
