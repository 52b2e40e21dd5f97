/*
 * Runs the check subcommand on two plugins and reads the report it prints. The project's own
 * plugin must pass throughout with status 0; the faulty one must end with status 1, its faults
 * reported beside the checks it still passes. Both tests look for fragments of the report, so
 * further lines or another order do not break them, but a change of wording does.
 */
#include <gtest/gtest.h>

#include "tests/support/ToolTestSupport.h"

namespace fractalume::tool_tests {
namespace {

TEST(CheckCommand, OurPluginConforms) {
    const CommandResult result = runFractalume({"check", ourPlugin()});
    EXPECT_EQ(result.exitStatus, 0) << result.out << result.err;
    // Catches a failure in a check that the list below does not mention.
    EXPECT_EQ(result.out.find("FAIL"), std::string::npos) << result.out;
    for (const char* check :
         {"PASS  FF_INITIALISE_V2", "PASS  FF_GETINFO", "PASS  capability 16", "PASS  parameter 14",
          "PASS  parameters set and read", "PASS  frames at 96x54", "PASS  frames at 160x90",
          "PASS  pixels outside the viewport", "PASS  FF_DEINSTANTIATEGL", "PASS  FF_DEINITIALISE", "0 failed"})
        EXPECT_NE(result.out.find(check), std::string::npos) << "no line " << check << " in\n" << result.out;
}

TEST(CheckCommand, ReportsEachFaultOfAMisbehavingPlugin) {
    const CommandResult result = runFractalume({"check", faultyPlugin()});
    EXPECT_EQ(result.exitStatus, 1) << result.out << result.err;
    // It declares three parameters and describes two.
    EXPECT_NE(result.out.find("FAIL  parameter 2: \"\", type 4294967295; no name; unknown type"), std::string::npos)
        << result.out;
    // Program left bound, blending left on, viewport shrunk; the whole framebuffer cleared.
    for (const char* fault :
         {"FAIL  GL state after a frame at 96x54: broken: viewport (16,8 48x27), program 0", "blending off (enabled)",
          "FAIL  pixels outside the viewport at 96x54", "FAIL  pixels outside the viewport at 160x90"})
        EXPECT_NE(result.out.find(fault), std::string::npos) << "no report of " << fault << " in\n" << result.out;
    // What it does right still passes.
    EXPECT_NE(result.out.find("PASS  FF_GETINFO"), std::string::npos);
    // These last two show that check carries on after a failure, through the plugin's release and
    // on to the closing verdict.
    EXPECT_NE(result.out.find("PASS  FF_DEINSTANTIATEGL"), std::string::npos);
    EXPECT_NE(result.out.find("failed: the plugin does not conform"), std::string::npos);
}

}  // namespace
}  // namespace fractalume::tool_tests
