// Runs stopped before they finish (a signal, SIGKILL, a full disk) while they write into a place
// that already holds the user's pictures: every earlier file is left exactly as it was, and no
// temporary file outlives the run (or, after SIGKILL, the next run in that folder).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <thread>

#include "tests/support/ToolTestSupport.h"

namespace fractalume::tool_tests {
namespace {

const std::string kPrecious = "the user's own picture\n";
constexpr int kEarlierFrames = 12;

// Waits until `ready` holds or 30 s pass.
template <typename Ready>
bool waitFor(Ready ready) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!ready()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Every file of a folder with its contents.
std::map<std::string, std::string> snapshot(const ScratchFolder& folder) {
    std::map<std::string, std::string> files;
    for (const std::string& name : folder.entries())
        files[name] = readFile(folder.path(name));
    return files;
}

size_t hiddenEntries(const ScratchFolder& folder) {
    size_t hidden = 0;
    for (const std::string& name : folder.entries())
        hidden += name.rfind('.', 0) == 0 ? 1 : 0;
    return hidden;
}

// A killed run's temporaries as they are after an hour and more: the next run takes them as
// abandoned only once their lock is free and nothing has written them for that long.
void ageHiddenFiles(const ScratchFolder& folder) {
    const auto longAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(3);
    for (const std::string& name : folder.entries())
        if (name.rfind('.', 0) == 0)
            std::filesystem::last_write_time(folder.path(name), longAgo);
}

// A sequence from an earlier run, which the run under test renders over with another value.
void renderEarlierFrames(const ScratchFolder& folder, const std::string& size = "64x36") {
    const CommandResult earlier = runFractalume(
        {"render", "-o", folder.path("f%06d.png"), "--size", size, "--frames", std::to_string(kEarlierFrames)});
    ASSERT_EQ(earlier.exitStatus, 0) << earlier.err;
}

const std::vector<std::string> kLongRenderOver = {"--size", "64x36", "--frames", "1000000", "--set", "Hue=0.5"};

std::vector<std::string> renderOver(const ScratchFolder& folder) {
    std::vector<std::string> arguments = {"render", "-o", folder.path("f%06d.png")};
    arguments.insert(arguments.end(), kLongRenderOver.begin(), kLongRenderOver.end());
    return arguments;
}

class InterruptedWhileWriting : public testing::TestWithParam<int> {};

TEST_P(InterruptedWhileWriting, AFrameSequenceLeavesEveryEarlierFrameAsItWas) {
    ScratchFolder folder;
    ScratchFolder logs;
    ASSERT_NO_FATAL_FAILURE(renderEarlierFrames(folder));
    const auto before = snapshot(folder);
    const int pid = startFractalume(renderOver(folder), logs.path("err.txt"));
    ASSERT_GT(pid, 0);
    // Frames of the new run are being written when the signal comes.
    ASSERT_TRUE(waitFor([&] { return hiddenEntries(folder) >= 20; })) << "no frames were being written";
    kill(pid, GetParam());
    EXPECT_EQ(waitForExit(pid), 130);
    EXPECT_EQ(readFile(logs.path("err.txt")), "fractalume render: interrupted; no output was written\n");
    EXPECT_EQ(snapshot(folder), before);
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

// SIGKILL cannot be caught: the killed run's temporaries stay until the next run that writes into
// the folder, which removes those whose run is gone (their lock free, an hour old) and nothing else.
TEST(KilledRun, LeavesTheEarlierFramesAndTheNextRunRemovesItsTemporaries) {
    ScratchFolder folder;
    ScratchFolder logs;
    ASSERT_NO_FATAL_FAILURE(renderEarlierFrames(folder));
    auto before = snapshot(folder);
    const int pid = startFractalume(renderOver(folder), logs.path("err.txt"));
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(waitFor([&] { return hiddenEntries(folder) >= 20; })) << "no frames were being written";
    kill(pid, SIGKILL);
    waitForExit(pid);
    EXPECT_GT(hiddenEntries(folder), 0u) << "a killed run cannot have cleaned up";
    for (const auto& [name, contents] : before)
        EXPECT_EQ(readFile(folder.path(name)), contents) << name;

    // A hidden file of the user's that only looks like a temporary stays.
    writeFile(folder.path(".f000004.partial-notes.png"), kPrecious);
    before[".f000004.partial-notes.png"] = kPrecious;
    ageHiddenFiles(folder);

    const CommandResult next =
        runFractalume({"render", "-o", folder.path("other.png"), "--size", "16x16", "--frames", "1"});
    ASSERT_EQ(next.exitStatus, 0) << next.err;
    auto after = snapshot(folder);
    after.erase("other.png");
    EXPECT_EQ(after, before);
}

TEST(KilledRun, AVideoTemporaryIsRemovedByTheNextRun) {
    if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "ffmpeg is not installed";
    ScratchFolder folder;
    ScratchFolder logs;
    const int pid = startFractalume({"render", "-o", folder.path("clip.mp4"), "--size", "64x36", "--frames", "1000000"},
                                    logs.path("err.txt"));
    ASSERT_GT(pid, 0);
    // The video's temporary and the run's lock file beside it.
    ASSERT_TRUE(waitFor([&] { return hiddenEntries(folder) == 2; })) << "the video was not being written";
    const std::string temporary = folder.entries().front();
    ASSERT_EQ(temporary.rfind(".clip.partial-", 0), 0u) << temporary;
    kill(pid, SIGKILL);
    waitForExit(pid);
    // ffmpeg, left without its parent, sees the end of its input and closes the file.
    off_t lastSize = -1;
    ASSERT_TRUE(waitFor([&] {
        struct stat info {};
        if (stat(folder.path(temporary).c_str(), &info) != 0)
            return false;
        const bool settled = info.st_size == lastSize;
        lastSize = info.st_size;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return settled;
    }));
    ageHiddenFiles(folder);

    const CommandResult next =
        runFractalume({"render", "-o", folder.path("still.png"), "--size", "16x16", "--frames", "1"});
    ASSERT_EQ(next.exitStatus, 0) << next.err;
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"still.png"});
}

// A small tmpfs mounted over a scratch folder: a disk that fills up part-way through a run.
class SmallDisk {
public:
    explicit SmallDisk(const std::string& where) : where_(where) {
        mounted_ = mount("tmpfs", where_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=8m") == 0;
    }
    ~SmallDisk() {
        if (mounted_)
            umount2(where_.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool mounted() const { return mounted_; }

private:
    std::string where_;
    bool mounted_ = false;
};

TEST(FullDisk, AFrameSequenceLeavesEveryEarlierFrameAsItWas) {
    ScratchFolder folder;
    SmallDisk disk(folder.root().string());
    if (!disk.mounted())
        GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
    ASSERT_NO_FATAL_FAILURE(renderEarlierFrames(folder, "256x144"));
    const auto before = snapshot(folder);
    // About 12 KB a frame: the 8 MB fill up some 600 frames in.
    const CommandResult full = runFractalume(
        {"render", "-o", folder.path("f%06d.png"), "--size", "256x144", "--frames", "3000", "--set", "Hue=0.5"});
    EXPECT_EQ(full.exitStatus, 1) << full.err;
    EXPECT_NE(full.err.find("No space left on device; no frame of '"), std::string::npos) << full.err;
    EXPECT_NE(full.err.find("' was replaced\n"), std::string::npos) << full.err;
    EXPECT_EQ(std::count(full.err.begin(), full.err.end(), '\n'), 1) << full.err;
    EXPECT_EQ(snapshot(folder), before);
}

}  // namespace
}  // namespace fractalume::tool_tests
