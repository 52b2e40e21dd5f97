// Progress on standard error: a bar with frame, frame rate and time left on a terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/ToolTestSupport.h"

extern char** environ;

namespace fractalume::tool_tests {
namespace {

// Runs the command with standard error on a pseudo-terminal and returns what it showed there.
std::string runOnTerminal(const std::vector<std::string>& arguments, int* exitStatus) {
    int controller = -1, terminal = -1;
    if (openpty(&controller, &terminal, nullptr, nullptr, nullptr) != 0)
        return "";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, terminal, STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, controller);
    std::vector<std::string> argv = {fractalumeCommand()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> argp;
    for (auto& a : argv)
        argp.push_back(a.data());
    argp.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argp[0], &actions, nullptr, argp.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(terminal);
    std::string shown;
    if (spawned == 0) {
        char chunk[4096];
        for (;;) {
            const ssize_t got = read(controller, chunk, sizeof chunk);
            if (got <= 0)
                break;  // EIO once the command has closed the terminal
            shown.append(chunk, static_cast<size_t>(got));
        }
        *exitStatus = waitForExit(pid);
    }
    close(controller);
    return shown;
}

TEST(Progress, ATerminalSeesABarWithFrameRateAndTimeLeft) {
    ScratchFolder folder;
    int exitStatus = -1;
    // The bar is drawn at the first frame, then redrawn ten times a second.
    const std::string shown =
        runOnTerminal({"render", "-o", folder.path("card.png"), "--size", "64x36", "--frames", "20"}, &exitStatus);
    ASSERT_EQ(exitStatus, 0) << shown;
    EXPECT_NE(shown.find("\r["), std::string::npos) << shown;
    EXPECT_NE(shown.find("/20"), std::string::npos) << shown;
    EXPECT_NE(shown.find(" fps"), std::string::npos) << shown;
    EXPECT_NE(shown.find(" left"), std::string::npos) << shown;
    EXPECT_NE(shown.find("rendered 20 frames"), std::string::npos) << shown;
}

}  // namespace
}  // namespace fractalume::tool_tests
