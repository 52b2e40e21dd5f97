// The README's ffmpeg command line, run as a person copies it into a shell at the top of a build
// tree: it must give a video that ordinary players take (H.264 in 4:2:0, not the 4:4:4 that
// libx264 picks for the filter's RGBA output), with every frame of the clip.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "tests/frei0r/Frei0rTestSupport.h"

namespace fractalume::frei0r_tests {
namespace {

// The README line that runs the filter in ffmpeg, from inside a ```sh block; "" when none.
std::string readmeFfmpegCommand() {
    std::istringstream readme(tool_tests::readFile(std::string(FRACTALUME_SOURCE_DIR) + "/README.md"));
    bool inShellBlock = false;
    for (std::string line; std::getline(readme, line);) {
        if (line.rfind("```", 0) == 0)
            inShellBlock = !inShellBlock && line == "```sh";
        else if (inShellBlock && line.find("ffmpeg ") != std::string::npos && line.find("frei0r=") != std::string::npos)
            return line;
    }
    return "";
}

std::string probeVideo(const std::string& file, const std::string& entries) {
    const auto probed = runProgram({"ffprobe", "-v", "error", "-select_streams", "v:0", "-count_frames",
                                    "-show_entries", "stream=" + entries, "-of", "default=noprint_wrappers=1", file});
    EXPECT_EQ(probed.exitStatus, 0) << probed.err;
    return probed.out;
}

TEST(ReadmeCommandTest, FfmpegCommandWritesA420VideoWithEveryFrame) {
    if (moduleUnderSanitizer())
        GTEST_SKIP() << "an instrumented module cannot load into ffmpeg";
    const std::string command = readmeFfmpegCommand();
    ASSERT_FALSE(command.empty()) << "no ffmpeg command with frei0r= in a ```sh block of the README";

    // The command names the build tree as build/: the folder holds a link to this build.
    ScratchFolder folder;
    std::filesystem::create_directory_symlink(std::filesystem::path(moduleFolder()).parent_path(),
                                              folder.path("build"));
    const auto clip =
        runProgram({"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",
                    "testsrc2=size=" + std::to_string(kWidth) + "x" + std::to_string(kHeight) + ":rate=30", "-frames:v",
                    "10", "-pix_fmt", "yuv420p", folder.path("clip.mp4")});
    ASSERT_EQ(clip.exitStatus, 0) << clip.err;

    const auto ran = runProgram({"sh", "-c", "cd \"$1\" && " + command, "sh", folder.root().string()});
    ASSERT_EQ(ran.exitStatus, 0) << command << "\n" << ran.err;
    EXPECT_EQ(probeVideo(folder.path("out.mp4"), "codec_name,pix_fmt,nb_read_frames"),
              "codec_name=h264\npix_fmt=yuv420p\nnb_read_frames=10\n")
        << command;
}

}  // namespace
}  // namespace fractalume::frei0r_tests
