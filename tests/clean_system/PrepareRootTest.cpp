// The group's fixture where the root cannot be made: it fails, with one line that says why, and
// leaves no half-made root to be taken for a whole one next time.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "tests/clean_system/CleanRoot.h"

namespace fractalume::clean_system_tests {
namespace {

TEST(PrepareRootTest, AnUnreachableMirrorFailsInOneLineAndCachesNothing) {
    test_support::ScratchFolder scratch;
    const std::string cache = scratch.path("cache");
    // Port 9 (discard) on this machine: nothing answers, so the mirror is unreachable at once.
    const auto prepared = package_tests::runShell("FRACTALUME_CLEAN_SYSTEM_CACHE=" + quoted(cache) +
                                                  " FRACTALUME_CLEAN_SYSTEM_MIRROR=http://127.0.0.1:9/debian " +
                                                  quoted(FRACTALUME_CLEAN_SYSTEM_PREPARE_ROOT) + " " +
                                                  quoted(scratch.path("root")) + " 2>&1 >/dev/null");
    EXPECT_NE(prepared.exitStatus, 0);
    std::string failures;
    std::string::size_type start = 0;
    for (auto end = prepared.output.find('\n'); end != std::string::npos; end = prepared.output.find('\n', start)) {
        const std::string line = prepared.output.substr(start, end - start);
        if (line.find("making a minimal Debian 12 root") == std::string::npos)
            failures += line + "\n";
        start = end + 1;
    }
    EXPECT_EQ(failures.rfind("clean_system: cannot make a Debian 12 root: debootstrap from "
                             "http://127.0.0.1:9/debian failed",
                             0),
              0u)
        << prepared.output;
    EXPECT_EQ(std::count(failures.begin(), failures.end(), '\n'), 1) << prepared.output;
    EXPECT_FALSE(std::filesystem::exists(cache + "/bookworm-minbase")) << "a failed root was kept";
    EXPECT_FALSE(std::filesystem::exists(cache + "/bookworm-minbase.new")) << "a failed root was kept";
    EXPECT_FALSE(std::filesystem::exists(scratch.path("root")));
}

}  // namespace
}  // namespace fractalume::clean_system_tests
