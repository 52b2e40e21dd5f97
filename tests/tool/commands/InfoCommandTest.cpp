/*
 * Runs the info subcommand and searches what it prints, first for the plugin found by default and
 * then for one given by path. The exit status is asserted before the searches, so a failed run
 * stops the test with its error text.
 */
#include <gtest/gtest.h>

#include "tests/support/ToolTestSupport.h"

namespace fractalume::tool_tests {
namespace {

TEST(InfoCommand, ShowsTheDefaultPluginsIdentityAndEveryParameter) {
    // No --plugin: the plugin built beside the command is found on its own.
    const CommandResult result = runFractalume({"info"});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    for (const char* expected :
         {"QIRV Fractalume", "QFM2", "effect", "2.2", "Fractalume / Voronoi / FlyEye", "15 parameters"})
        EXPECT_NE(result.out.find(expected), std::string::npos) << "missing " << expected << " in\n" << result.out;
    // These fifteen names go with the "15 parameters" looked for above; adding or removing a
    // parameter changes both.
    for (const char* name :
         {"Lucy", "Tile Shuffle", "Hue", "Beat Pulse", "Fly-Eye", "Dir Blur", "Blur Vibe", "Cell Spin", "HBars Count",
          "HBars Level", "HBars Speed", "VBars Count", "VBars Level", "VBars Speed", "Trails"})
        EXPECT_NE(result.out.find(name), std::string::npos) << "parameter " << name << " not listed";
    // Fly-Eye's default is 0.5, shown with its display text.
    EXPECT_NE(result.out.find("0.500000"), std::string::npos) << result.out;
}

TEST(InfoCommand, ReadsAnyPluginGivenByPath) {
    const CommandResult result = runFractalume({"info", "--plugin", ourPlugin()});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    // Seeing the path in the output ties the report to the plugin that was asked for.
    EXPECT_NE(result.out.find(ourPlugin()), std::string::npos);
}

}  // namespace
}  // namespace fractalume::tool_tests
