// Outputs are written under temporary names and renamed when complete: a run that fails or is
// interrupted half-way leaves no partial file and does not harm the file it would have replaced.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "tests/support/ToolTestSupport.h"

extern char** environ;

namespace fractalume::tool_tests {
namespace {

const std::string kPrecious = "the user's own file\n";

bool ffmpegInstalled() {
    return std::system("command -v ffmpeg >/dev/null 2>&1") == 0;
}

// A sequence whose second frame is corrupt: the run fails after it has started writing.
class FailingHalfWay : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        std::filesystem::create_directory(folder.path("in"));
        writePng(host::Image(32, 32, host::Rgba8{200, 10, 10, 255}), folder.path("in/0.png"));
        writeFile(folder.path("in/1.png"), "\x89PNG\r\n\x1a\n broken");
        writePng(host::Image(32, 32, host::Rgba8{200, 10, 10, 255}), folder.path("in/2.png"));
    }
    ScratchFolder folder;
};

TEST_P(FailingHalfWay, LeavesTheExistingOutputAsItWas) {
    const std::string output = GetParam();
    if (output.find(".mp4") != std::string::npos && !ffmpegInstalled())
        GTEST_SKIP() << "ffmpeg is not installed";
    writeFile(folder.path(output), kPrecious);
    const auto before = folder.entries();
    const CommandResult result = runFractalume({"render", "-i", folder.path("in/%d.png"), "-o", folder.path(output)});
    EXPECT_EQ(result.exitStatus, 1) << result.err;
    EXPECT_NE(result.err.find("in/1.png"), std::string::npos) << "names the bad frame: " << result.err;
    EXPECT_EQ(readFile(folder.path(output)), kPrecious);
    EXPECT_EQ(folder.entries(), before) << "temporary files were left behind";
}

INSTANTIATE_TEST_SUITE_P(Outputs, FailingHalfWay, ::testing::Values("out.png", "out.mp4"));

// A long render stopped by a signal once it is writing: it stops cleanly with status 130.
class Interrupted : public ::testing::TestWithParam<int> {};

TEST_P(Interrupted, StopsCleanlyAndRemovesItsTemporaryFiles) {
    if (!ffmpegInstalled())
        GTEST_SKIP() << "ffmpeg is not installed";
    ScratchFolder folder;
    writeFile(folder.path("out.mp4"), kPrecious);
    ScratchFolder logs;
    const int pid = startFractalume({"render", "-o", folder.path("out.mp4"), "--size", "64x36", "--frames", "1000000"},
                                    logs.path("err.txt"));
    ASSERT_GT(pid, 0);
    // Wait until ffmpeg has made its temporary file, so the run is really half-way.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (folder.entries().size() < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(folder.entries().size(), 2u) << "no temporary output appeared";
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    kill(pid, GetParam());
    EXPECT_EQ(waitForExit(pid), 130) << readFile(logs.path("err.txt"));
    EXPECT_NE(readFile(logs.path("err.txt")).find("interrupted"), std::string::npos) << readFile(logs.path("err.txt"));
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"out.mp4"});
    EXPECT_EQ(readFile(folder.path("out.mp4")), kPrecious);
}

INSTANTIATE_TEST_SUITE_P(Signals, Interrupted, ::testing::Values(SIGINT, SIGTERM),
                         [](const auto& info) { return info.param == SIGINT ? "SIGINT" : "SIGTERM"; });

// Ctrl-C at a terminal signals the whole foreground process group. Without a display the
// command's GLX context is on a private Xvfb, which must not be in that group: a server that died with
// the command would end it through Xlib's fatal-error exit instead of its own clean stop.
TEST(InterruptedAtATerminal, WithoutADisplayStopsCleanly) {
    ScratchFolder folder, logs;
    std::vector<std::string> argv = {
        fractalumeCommand(), "render", "-o", folder.path("out.png"), "--size", "64x36", "--frames",
        "1000000",           "--gl",   "glx"};
    std::vector<char*> argp;
    for (auto& argument : argv)
        argp.push_back(argument.data());
    argp.push_back(nullptr);
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry)
        if (std::string(*entry).rfind("DISPLAY=", 0) != 0)
            environment.push_back(*entry);
    std::vector<char*> envp;
    for (auto& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, logs.path("err.txt").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);  // a group of its own, as a shell gives a job
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, argp[0], &actions, &attributes, argp.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // Rendering has begun once the private server has answered and frames go by.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    kill(-pid, SIGINT);
    const std::string errors = [&] {
        const int status = waitForExit(pid);
        EXPECT_EQ(status, 130);
        return readFile(logs.path("err.txt"));
    }();
    EXPECT_NE(errors.find("interrupted"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("XIO"), std::string::npos) << errors;
    EXPECT_EQ(folder.entries(), std::vector<std::string>{}) << "the temporary output is gone";
}

}  // namespace
}  // namespace fractalume::tool_tests
