// Runs whose helpers make no progress, and runs on a machine out of threads: a Ctrl-C or SIGTERM
// ends them within a moment with status 130, the helper programs ended and nothing left behind;
// a thread that cannot be started is one line naming the limit.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/support/ToolTestSupport.h"

namespace fractalume::tool_tests {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

bool haveProgram(const std::string& name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

bool processIsGone(pid_t pid) {
    const auto deadline = Clock::now() + 3s;
    while (Clock::now() < deadline) {
        if (kill(pid, 0) != 0 && errno == ESRCH)
            return true;
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

pid_t pidInFile(const std::string& path, std::chrono::seconds limit = 30s) {
    const auto deadline = Clock::now() + limit;
    while (Clock::now() < deadline) {
        std::ifstream file(path);
        pid_t pid = 0;
        if (file >> pid && pid > 0)
            return pid;
        std::this_thread::sleep_for(20ms);
    }
    return 0;
}

// Waits for the command to end, at most `limit`; kills it (and fails) when it does not.
int exitWithin(int pid, std::chrono::seconds limit) {
    const auto deadline = Clock::now() + limit;
    while (Clock::now() < deadline) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(20ms);
    }
    kill(pid, SIGKILL);
    waitForExit(pid);
    ADD_FAILURE() << "the command did not end within " << limit.count() << " s of the signal";
    return -1;
}

void writeScript(const std::string& path, const std::string& body) {
    writeFile(path, "#!/bin/sh\n" + body);
    chmod(path.c_str(), 0755);
}

// A stand-in `ffmpeg` or `ffprobe`, first on PATH, that hangs the way a camera without a
// producer or a dead network mount does: it delivers nothing and never ends. It is a script whose
// own child does the waiting, so a run that ends only the script leaves that child behind.
struct Hang {
    const char* program;
    int signal;
};

class HungDecoder : public ::testing::TestWithParam<Hang> {
protected:
    void SetUp() override {
        if (!haveProgram("ffmpeg"))
            GTEST_SKIP() << "ffmpeg is not installed";
        std::filesystem::create_directory(folder.path("bin"));
        const CommandResult clip =
            runFractalume({"render", "-o", folder.path("clip.mp4"), "--size", "64x36", "--frames", "10"});
        ASSERT_EQ(clip.exitStatus, 0) << clip.err;
        writeScript(folder.path("bin/") + GetParam().program,
                    "sleep 600 &\necho $! > '" + folder.path("sleeper.pid") + "'\nwait\n");
    }
    std::vector<std::string> standInPath() const { return {"PATH=" + folder.path("bin") + ":" + std::getenv("PATH")}; }
    ScratchFolder folder;
};

TEST_P(HungDecoder, RenderEndsAtOnceOnTheSignalAndEndsTheDecoder) {
    const int pid = startFractalume({"render", "-i", folder.path("clip.mp4"), "-o", folder.path("out.png")},
                                    folder.path("err.txt"), standInPath());
    ASSERT_GT(pid, 0);
    const pid_t sleeper = pidInFile(folder.path("sleeper.pid"));
    ASSERT_GT(sleeper, 0) << "the stand-in decoder did not start: " << readFile(folder.path("err.txt"));
    std::this_thread::sleep_for(300ms);
    kill(pid, GetParam().signal);
    EXPECT_EQ(exitWithin(pid, 5s), 130) << readFile(folder.path("err.txt"));
    EXPECT_TRUE(processIsGone(sleeper)) << "the decoder's child outlived the run";
    EXPECT_FALSE(std::filesystem::exists(folder.path("out.png")));
}

INSTANTIATE_TEST_SUITE_P(Programs, HungDecoder,
                         ::testing::Values(Hang{"ffmpeg", SIGINT}, Hang{"ffmpeg", SIGTERM}, Hang{"ffprobe", SIGINT}),
                         [](const auto& info) {
                             return std::string(info.param.program) + (info.param.signal == SIGINT ? "Int" : "Term");
                         });

TEST(StoppedEncoder, RenderToAVideoEndsOnCtrlCAndLeavesNothing) {
    if (!haveProgram("ffmpeg"))
        GTEST_SKIP() << "ffmpeg is not installed";
    ScratchFolder folder;
    std::filesystem::create_directory(folder.path("bin"));
    // The real encoder, started through a script that tells its process id.
    const std::string real = "/usr/bin/ffmpeg";
    writeScript(folder.path("bin/ffmpeg"),
                "echo $$ > '" + folder.path("encoder.pid") + "'\nexec " + real + " \"$@\"\n");
    const std::string output = folder.path("out/long.mp4");
    std::filesystem::create_directory(folder.path("out"));
    const int pid = startFractalume({"render", "-o", output, "--size", "128x72", "--frames", "100000"},
                                    folder.path("err.txt"), {"PATH=" + folder.path("bin") + ":" + std::getenv("PATH")});
    ASSERT_GT(pid, 0);
    const pid_t encoder = pidInFile(folder.path("encoder.pid"));
    ASSERT_GT(encoder, 0) << readFile(folder.path("err.txt"));
    std::this_thread::sleep_for(500ms);
    kill(encoder, SIGSTOP);
    // Long enough for the pipe to the stopped encoder to fill and the render to wait on it.
    std::this_thread::sleep_for(1500ms);
    kill(pid, SIGINT);
    EXPECT_EQ(exitWithin(pid, 5s), 130) << readFile(folder.path("err.txt"));
    EXPECT_TRUE(processIsGone(encoder)) << "the stopped encoder outlived the run";
    EXPECT_TRUE(std::filesystem::is_empty(folder.path("out"))) << "the run left files behind";
}

TEST(LongSheet, StopsWithinAMomentOfSigterm) {
    ScratchFolder folder;
    const int pid =
        startFractalume({"sheet", "-o", folder.path("sheet.png"), "--tile-size", "16x9", "--frames", "999999999"},
                        folder.path("err.txt"));
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(1500ms);
    kill(pid, SIGTERM);
    EXPECT_EQ(exitWithin(pid, 5s), 130) << readFile(folder.path("err.txt"));
    EXPECT_TRUE(folder.entries() == std::vector<std::string>{"err.txt"}) << "the sheet left files behind";
}

// RLIMIT_NPROC binds users other than root only, so the run is made as nobody, with a limit that
// leaves room for the GL context (llvmpipe held to a few threads) but not for 200 PNG encoders.
TEST(ThreadLimit, IsOneLineNamingTheLimit) {
    if (!haveProgram("setpriv") || !haveProgram("prlimit"))
        GTEST_SKIP() << "setpriv or prlimit is missing";
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to run the command as another user";
    ScratchFolder folder;
    chmod(folder.root().c_str(), 0777);
    const CommandResult result = runFractalumeUnder(
        {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "prlimit", "--nproc=40"},
        {"render", "-o", folder.path("f%04d.png"), "--size", "32x32", "--frames", "5", "--encoder-threads", "200"},
        {"DISPLAY=", "LP_NUM_THREADS=2"});
    EXPECT_EQ(result.exitStatus, 1) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_NE(result.err.find("fractalume render: cannot start a thread: Resource temporarily unavailable; this "
                              "user may run at most 40 processes and threads at once (ulimit -u)"),
              std::string::npos)
        << result.err;
    EXPECT_TRUE(folder.entries().empty()) << "the run left files behind";
}

}  // namespace
}  // namespace fractalume::tool_tests
