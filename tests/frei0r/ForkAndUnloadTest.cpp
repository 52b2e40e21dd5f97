// Hosts that fork, and hosts that unload one of two copies of the module while the FFGL plugin
// stays loaded, each in a process of its own (frei0r_fork_host, frei0r_unload_host): every call
// returns, every exit exits, and nothing calls into code that is gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "tests/frei0r/Frei0rTestSupport.h"
#include "tests/support/Sanitizers.h"

namespace fractalume::frei0r_tests {
namespace {

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

struct ForkCase {
    const char* mode;
    // Whether the child was forked from a process that draws: its calls are then refused.
    bool refused;
};

class Frei0rForkTest : public ::testing::TestWithParam<ForkCase> {};

TEST_P(Frei0rForkTest, TheChildsCallsReturnItsExitExitsAndTheParentDrawsOn) {
    if (test_support::kUnderThreadSanitizer && GetParam().refused)
        GTEST_SKIP() << "ThreadSanitizer keeps the records of the parent's threads in a forked child, so the "
                        "pthread_join of Mesa's exit handler (its queue threads) waits there forever; the plain "
                        "and AddressSanitizer builds run this case";
    const CommandResult result = runProgram({FRACTALUME_FREI0R_FORK_HOST, moduleFile(), GetParam().mode});
    EXPECT_EQ(result.exitStatus, 0) << "124 means the host hung\n" << result.err;
    if (GetParam().refused) {
        EXPECT_EQ(occurrences(result.err,
                              "frei0r fractalume: cannot make an instance: this process is a fork of one "
                              "that drew with the module"),
                  1u)
            << result.err;
        EXPECT_EQ(occurrences(result.err, "frei0r fractalume: cannot draw: this process is a fork"), 1u) << result.err;
        EXPECT_NE(result.err.find("frames pass through unchanged"), std::string::npos) << result.err;
    } else {
        EXPECT_EQ(result.err, "");
    }
}

INSTANTIATE_TEST_SUITE_P(Hosts, Frei0rForkTest,
                         ::testing::Values(ForkCase{"after-drawing", true}, ForkCase{"while-drawing", true},
                                           ForkCase{"exit-in-child", true}, ForkCase{"before-drawing", false}),
                         [](const auto& info) {
                             std::string name = info.param.mode;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

class Frei0rUnloadTest : public ::testing::TestWithParam<const char*> {};

TEST_P(Frei0rUnloadTest, ThePluginLogsSafelyAfterTheCopyThatSetItsLogFunctionIsUnloaded) {
    // Two copies of the module (two files, so two libraries) wrapping the one plugin the host
    // itself also holds.
    ScratchFolder folder;
    const std::string first = folder.path("first.so"), second = folder.path("second.so");
    std::filesystem::copy_file(moduleFile(), first);
    std::filesystem::copy_file(moduleFile(), second);
    std::vector<std::string> command = {FRACTALUME_FREI0R_UNLOAD_HOST, FRACTALUME_PLUGIN, first, second};
    std::vector<std::string> environment = {std::string("FRACTALUME_FREI0R_PLUGIN=") + FRACTALUME_PLUGIN};
    if (std::string(GetParam()) != "") {
        command.push_back(GetParam());
        // A host that unloads the module without f0r_deinit loses what the module made for it:
        // the module cannot tell an unloading from the process's exit, where it keeps its
        // instances for host threads still calling. What this case checks is the log function.
        const char* options = std::getenv("ASAN_OPTIONS");
        environment.push_back(std::string("ASAN_OPTIONS=") + (options ? options : "") + ":detect_leaks=0");
    }
    const CommandResult result = runProgram(command, environment);
    EXPECT_EQ(result.exitStatus, 0) << "139 means the plugin called into the unloaded copy\n" << result.err;
    EXPECT_EQ(result.err.find("frei0r_unload_host:"), std::string::npos) << result.err;
}

INSTANTIATE_TEST_SUITE_P(Hosts, Frei0rUnloadTest, ::testing::Values("", "--without-deinit"), [](const auto& info) {
    return std::string(info.param).empty() ? std::string("after_deinit") : std::string("without_deinit");
});

}  // namespace
}  // namespace fractalume::frei0r_tests
