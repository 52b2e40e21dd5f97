// Two runs writing into one folder from different PID namespaces, as a container and its host
// do: the one-still run's sweep of abandoned temporaries leaves every temporary of the long run
// alone, though its process id means nothing (or something else) here.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "tests/support/ToolTestSupport.h"

namespace fractalume::tool_tests {
namespace {

constexpr int kLongRunFrames = 3000;

size_t hiddenEntries(const ScratchFolder& folder) {
    size_t hidden = 0;
    for (const std::string& name : folder.entries())
        hidden += name.rfind('.', 0) == 0 ? 1 : 0;
    return hidden;
}

size_t framesIn(const ScratchFolder& folder) {
    return folder.entries().size() - hiddenEntries(folder);
}

// Temporaries that had stood unwritten for hours would be taken as abandoned by their age alone.
void ageHiddenFiles(const ScratchFolder& folder) {
    const auto longAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(3);
    for (const std::string& name : folder.entries()) {
        std::error_code error;  // a temporary renamed in the meantime is no longer there
        if (name.rfind('.', 0) == 0)
            std::filesystem::last_write_time(folder.path(name), longAgo, error);
    }
}

bool canMakePidNamespaces() {
    return geteuid() == 0 && std::system("unshare -p -f --mount-proc true >/dev/null 2>&1") == 0;
}

TEST(SharedFolder, ARenderInAnotherPidNamespaceKeepsEveryFrame) {
    if (!canMakePidNamespaces())
        GTEST_SKIP() << "cannot make a PID namespace here (unshare -p needs root)";
    ScratchFolder folder;
    ScratchFolder logs;
    // Inside the namespace the render gets a process id far above the one it starts from, one that
    // no process of this namespace is likely to have.
    const std::vector<std::string> inNamespace = {
        "unshare",
        "-p",
        "-f",
        "--mount-proc",
        "sh",
        "-c",
        "echo 30000 >/proc/sys/kernel/ns_last_pid 2>/dev/null; \"$0\" \"$@\"; exit $?"};
    const int longRun = startFractalumeUnder(inNamespace,
                                             {"render", "-o", folder.path("a%04d.png"), "--size", "64x36", "--frames",
                                              std::to_string(kLongRunFrames), "--set", "Hue=0.5"},
                                             logs.path("long.txt"));
    ASSERT_GT(longRun, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (hiddenEntries(folder) < 40 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_GE(hiddenEntries(folder), 40u) << "the long render wrote no frames: " << readFile(logs.path("long.txt"));
    ageHiddenFiles(folder);

    const CommandResult still =
        runFractalume({"render", "-o", folder.path("still.png"), "--size", "16x16", "--frames", "1"});
    ASSERT_EQ(still.exitStatus, 0) << still.err;
    int status = 0;
    ASSERT_EQ(waitpid(longRun, &status, WNOHANG), 0) << "the long render ended before the still was written";

    EXPECT_EQ(waitForExit(longRun), 0) << readFile(logs.path("long.txt"));
    EXPECT_EQ(hiddenEntries(folder), 0u);
    EXPECT_EQ(framesIn(folder), static_cast<size_t>(kLongRunFrames) + 1);
}

}  // namespace
}  // namespace fractalume::tool_tests
