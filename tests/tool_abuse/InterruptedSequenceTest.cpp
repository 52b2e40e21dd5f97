// Runs stopped by a signal while they write pictures: every file left is a whole picture, no
// temporary file remains, and a picture the run would have replaced is untouched.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <regex>
#include <thread>

#include "tests/tool/ToolTestSupport.h"

namespace fractalume::tool_tests {
namespace {

const std::string kPrecious = "the user's own picture\n";

// Waits until `ready` holds or 30 s pass.
template <typename Ready>
bool waitFor(Ready ready) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!ready()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

class InterruptedWhileWriting : public testing::TestWithParam<int> {};

TEST_P(InterruptedWhileWriting, AFrameSequenceKeepsOnlyWholeFrames) {
    ScratchFolder folder;
    ScratchFolder logs;
    const int pid = startFractalume(
        {"render", "-o", folder.path("f%06d.png"), "--size", "64x36", "--frames", "1000000"}, logs.path("err.txt"));
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(waitFor([&] { return folder.entries().size() >= 4; })) << "no frames appeared";
    kill(pid, GetParam());
    EXPECT_EQ(waitForExit(pid), 130) << readFile(logs.path("err.txt"));

    const std::regex frameName("f[0-9]{6}\\.png");
    const std::vector<std::string> left = folder.entries();
    ASSERT_FALSE(left.empty());
    for (const std::string& name : left) {
        ASSERT_TRUE(std::regex_match(name, frameName)) << "left behind: " << name;
        const host::Image frame = loadPng(folder.path(name));
        EXPECT_EQ(frame.width(), 64) << name;
        EXPECT_EQ(frame.height(), 36) << name;
    }
}

TEST_P(InterruptedWhileWriting, APictureOutputKeepsTheFileItWouldReplace) {
    ScratchFolder folder;
    ScratchFolder logs;
    writeFile(folder.path("out.png"), kPrecious);
    const int pid = startFractalume({"render", "-o", folder.path("out.png"), "--size", "64x36", "--frames", "1000000"},
                                    logs.path("err.txt"));
    ASSERT_GT(pid, 0);
    // A million frames take minutes: a second in, the run is drawing and has written nothing.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    kill(pid, GetParam());
    EXPECT_EQ(waitForExit(pid), 130) << readFile(logs.path("err.txt"));
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"out.png"});
    EXPECT_EQ(readFile(folder.path("out.png")), kPrecious);
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptedWhileWriting, testing::Values(SIGINT, SIGTERM),
                         [](const auto& info) { return info.param == SIGINT ? "SIGINT" : "SIGTERM"; });

}  // namespace
}  // namespace fractalume::tool_tests
