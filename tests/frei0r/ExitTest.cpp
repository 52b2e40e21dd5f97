// A host that exits without f0r_deinit, with its instances alive and even with a thread still
// drawing: the module ends its GL side at exit without a deadlock, a crash or a word on standard
// error (in the sanitizer builds, where LeakSanitizer and ThreadSanitizer report there).
#include <gtest/gtest.h>

#include "tests/frei0r/Frei0rTestSupport.h"

namespace fractalume::frei0r_tests {
namespace {

class Frei0rExitTest : public ::testing::TestWithParam<const char*> {};

TEST_P(Frei0rExitTest, TheHostEndsAtOnceAndCleanly) {
    std::vector<std::string> command = {FRACTALUME_FREI0R_EXIT_HOST, moduleFile()};
    if (std::string(GetParam()) != "")
        command.push_back(GetParam());
    const CommandResult result = runProgram(command);
    EXPECT_EQ(result.exitStatus, 0) << "124 means it hung at exit\n" << result.err;
    EXPECT_EQ(result.err, "");
}

INSTANTIATE_TEST_SUITE_P(Hosts, Frei0rExitTest, ::testing::Values("", "--while-drawing"), [](const auto& info) {
    return std::string(info.param).empty() ? std::string("idle") : std::string("drawing");
});

}  // namespace
}  // namespace fractalume::frei0r_tests
