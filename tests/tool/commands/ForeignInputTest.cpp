// Files that are not what their names say, or say less than they hold: a Windows plugin given to
// check, pictures of other formats named .png or .jpg, and a video whose container states no
// frame count.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "host/Image.h"
#include "tests/support/ToolTestSupport.h"

namespace fractalume::tool_tests {
namespace {

int lineCount(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

TEST(WindowsPlugin, IsNamedAsOneWithHowToCheckIt) {
    ScratchFolder folder;
    // The start of a PE file: the DOS stub's "MZ", as every Windows DLL begins.
    std::string dll = "MZ\x90";
    dll.resize(4096, '\0');
    writeFile(folder.path("Effect.dll"), dll);
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"check", folder.path("Effect.dll")},
          std::vector<std::string>{"info", "--plugin", folder.path("Effect.dll")}}) {
        const CommandResult result = runFractalume(arguments);
        EXPECT_EQ(result.exitStatus, 1) << result.err;
        EXPECT_EQ(lineCount(result.err), 1) << result.err;
        EXPECT_NE(result.err.find("'" + folder.path("Effect.dll") + "' is a Windows plugin (a PE file)"),
                  std::string::npos)
            << result.err;
        EXPECT_NE(result.err.find("under Wine: FRACTALUME_WINDOWS_TESTS=1 scripts/build-windows"), std::string::npos)
            << result.err;
        EXPECT_EQ(result.err.find("ELF"), std::string::npos) << result.err;
    }
}

struct Disguised {
    const char* label;
    std::string contents;
    const char* name;
    const char* says;
};

class DisguisedPictures : public ::testing::TestWithParam<Disguised> {};

// Each is refused from its first bytes, before the decoder sees it: the Radiance file here has a
// run length that would keep stb's decoder turning for ever.
TEST_P(DisguisedPictures, AreRefusedAtOnceWithOneLine) {
    ScratchFolder folder;
    const std::string path = folder.path(GetParam().name);
    writeFile(path, GetParam().contents);
    const CommandResult result = runFractalume({"render", "-i", path, "-o", folder.path("out.png"), "--frames", "1"});
    EXPECT_EQ(result.exitStatus, 1) << result.err;
    EXPECT_EQ(lineCount(result.err), 1) << result.err;
    EXPECT_NE(result.err.find("cannot read image '" + path + "': " + GetParam().says +
                              "; stills and frames of a sequence are read as PNG (.png) or JPEG (.jpg, .jpeg)"),
              std::string::npos)
        << result.err;
    EXPECT_FALSE(std::filesystem::exists(folder.path("out.png")));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, DisguisedPictures,
    ::testing::Values(Disguised{"RadianceHdr",
                                "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 8 +X 8\n" +
                                    std::string("\x02\x02\x00\x08\xff\x00", 6) + std::string(64, '\x80'),
                                "hang.png", "a Radiance HDR file named .png"},
                      Disguised{"Pnm", "P6\n4 4\n255\n" + std::string(48, '\x40'), "grey.png", "a PNM file named .png"},
                      Disguised{"Gif", "GIF89a" + std::string(64, '\0'), "still.jpg", "a GIF file named .jpg"},
                      Disguised{"Text", "hello, not a picture at all", "notes.jpeg", "not a JPEG file"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(DisguisedPictures, AJpegNamedPngIsNamedAsOne) {
    ScratchFolder folder;
    ASSERT_EQ(runFractalume({"render", "-o", folder.path("card.png"), "--size", "32x18", "--frames", "1"}).exitStatus,
              0);
    // A real PNG renamed .jpg: its signature says PNG.
    std::filesystem::copy_file(folder.path("card.png"), folder.path("card.jpg"));
    const CommandResult result =
        runFractalume({"render", "-i", folder.path("card.jpg"), "-o", folder.path("out.png"), "--frames", "1"});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_NE(result.err.find("a PNG file named .jpg"), std::string::npos) << result.err;
    const CommandResult asPng =
        runFractalume({"render", "-i", folder.path("card.png"), "-o", folder.path("out.png"), "--frames", "1"});
    EXPECT_EQ(asPng.exitStatus, 0) << asPng.err;
}

// MPEG-TS states no frame count, and the duration of clips joined end to end says less than
// they hold: every frame the decoder delivers is rendered.
TEST(VideoWithoutAFrameCount, RendersEveryFrameTheDecoderDelivers) {
    if (std::system("command -v ffmpeg >/dev/null && command -v ffprobe >/dev/null") != 0)
        GTEST_SKIP() << "ffmpeg is not installed";
    ScratchFolder folder;
    std::string joined;
    for (int clip = 0; clip < 3; ++clip) {
        const std::string path = folder.path("clip" + std::to_string(clip) + ".ts");
        const std::string make =
            "ffmpeg -v error -f lavfi -i testsrc=size=64x36:rate=30 -frames:v 30 -c:v mpeg2video "
            "-f mpegts '" +
            path + "'";
        ASSERT_EQ(std::system(make.c_str()), 0);
        joined += readFile(path);
    }
    writeFile(folder.path("joined.ts"), joined);
    const CommandResult result =
        runFractalume({"render", "-i", folder.path("joined.ts"), "-o", folder.path("f%03d.png")});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_NE(result.err.find("rendered 90 frames"), std::string::npos) << result.err;
    EXPECT_TRUE(std::filesystem::exists(folder.path("f089.png")));
}

}  // namespace
}  // namespace fractalume::tool_tests
