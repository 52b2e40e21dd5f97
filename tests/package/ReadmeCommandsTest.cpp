// The README's commands, as a person copies them into a shell in a fresh clone: the plugin-only
// build on Linux gives a plugin that `fractalume check` passes, and the demo command, with no
// display, writes its picture, video and sheet.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/package/PackageFiles.h"

namespace fractalume::package_tests {
namespace {

// The lines of the first ```sh block of the "Get the plugin" section.
std::vector<std::string> linuxCommands(const std::string& readme) {
    const auto section = readme.find("\n## Get the plugin\n");
    if (section == std::string::npos)
        return {};
    const auto start = readme.find("```sh\n", section);
    const auto end = readme.find("```", start + 6);
    if (start == std::string::npos || end == std::string::npos)
        return {};
    std::istringstream block(readme.substr(start + 6, end - start - 6));
    std::vector<std::string> commands;
    for (std::string line; std::getline(block, line);)
        commands.push_back(line);
    return commands;
}

TEST(ReadmeCommandsTest, PluginBuildOnLinuxFromACleanCloneGivesAPluginThatPassesCheck) {
    ScratchFolder scratch;
    const auto cloned =
        runShell("git clone -q --no-hardlinks " + quoted(sourceRoot().string()) + " clone", scratch.root());
    ASSERT_EQ(cloned.exitStatus, 0) << cloned.output;
    const auto clone = scratch.root() / "clone";

    const auto commands = linuxCommands(readFile(clone / "README.md"));
    ASSERT_FALSE(commands.empty()) << "no ```sh block in the README's \"Get the plugin\" section";
    for (const std::string& command : commands) {
        // The packages are this machine's business; the test runs what builds.
        if (command.empty() || command[0] == '#' || command.find("apt-get install") != std::string::npos)
            continue;
        const auto ran = runShell(command, clone.string());
        ASSERT_EQ(ran.exitStatus, 0) << command << "\n" << ran.output;
    }

    const auto plugin = clone / "build-plugin/QIRVFractalume.so";
    ASSERT_TRUE(std::filesystem::is_regular_file(plugin)) << "the README's build gives no " << plugin;
    const auto check = runShell(quoted(builtCommand()) + " check " + quoted(plugin.string()));
    EXPECT_EQ(check.exitStatus, 0) << check.output;
}

TEST(ReadmeCommandsTest, DemoFromACleanCloneWritesItsPictureVideoAndSheetWithoutADisplay) {
    ScratchFolder scratch;
    const auto cloned =
        runShell("git clone -q --no-hardlinks " + quoted(sourceRoot().string()) + " clone", scratch.root());
    ASSERT_EQ(cloned.exitStatus, 0) << cloned.output;
    const auto clone = scratch.root() / "clone";
    const std::string readme = readFile(clone / "README.md");
    const auto section = readme.find("\n## The demo and the tests");
    ASSERT_NE(section, std::string::npos) << "no demo section in the README";
    const auto line = readme.find("\nscripts/run-demo", section);
    ASSERT_NE(line, std::string::npos) << "the README's demo section names no scripts/run-demo";

    // The packages are this machine's business (the suite's set-up installed them).
    const auto ran = runShell("env -u DISPLAY FRACTALUME_SKIP_SETUP=1 scripts/run-demo", clone.string());
    ASSERT_EQ(ran.exitStatus, 0) << ran.output;
    for (const char* written : {"out/demo.png", "out/demo.mp4", "out/sheet.png"}) {
        std::error_code missing;
        EXPECT_GT(std::filesystem::file_size(clone / written, missing), 0u) << written << "\n" << ran.output;
        EXPECT_FALSE(missing) << written << " was not written\n" << ran.output;
    }
}

}  // namespace
}  // namespace fractalume::package_tests
