#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/Sanitizers.h"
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

// A plugin that crashes, aborts, exits or hangs in one request: the report goes on to a failed
// check naming that request and the summary, as for any other failure, and the run ends with
// status 1.
struct CrashCase {
    const char* name;
    const char* crash;                             // FAULTY_PLUGIN_CRASH: the FFGL code and how
    const char* failedCheck;                       // the FAIL line's check, the request under way
    const char* how;                               // how the conversation ended, as reported
    const char* lastPassBefore;                    // a check passed before the crash
    std::vector<std::string> extraArguments = {};  // after "check PLUGIN"
};

void PrintTo(const CrashCase& c, std::ostream* os) {
    *os << c.name;
}

class CrashingPlugin : public testing::TestWithParam<CrashCase> {};

TEST_P(CrashingPlugin, IsAFailedCheckOfTheRequestItCrashedIn) {
    const CrashCase& c = GetParam();
    std::vector<std::string> arguments{"check", faultyPlugin()};
    arguments.insert(arguments.end(), c.extraArguments.begin(), c.extraArguments.end());
    const CommandResult result = runFractalume(arguments, {std::string("FAULTY_PLUGIN_CRASH=") + c.crash});
    EXPECT_EQ(result.exitStatus, 1) << result.out << result.err;
    // AddressSanitizer catches a SIGSEGV itself and ends the process with status 1.
    const bool caughtBySanitizer = kUnderAddressSanitizer && std::string(c.how).find("SIGSEGV") != std::string::npos;
    const std::string how = caughtBySanitizer ? "the plugin ended the process (exit status 1)" : c.how;
    const std::string failure =
        std::string("\nFAIL  ") + c.failedCheck + ": " + how + "; nothing after it was checked\n";
    EXPECT_NE(result.out.find(failure), std::string::npos) << "no line" << failure << "in\n" << result.out;
    EXPECT_NE(result.out.find(std::string("PASS  ") + c.lastPassBefore), std::string::npos) << result.out;
    EXPECT_LT(result.out.find(std::string("PASS  ") + c.lastPassBefore), result.out.find(failure)) << result.out;
    // The summary ends the report, counting the crash as a failure.
    const std::string lastLine = result.out.substr(result.out.rfind('\n', result.out.size() - 2) + 1);
    EXPECT_NE(lastLine.find(" failed: the plugin does not conform\n"), std::string::npos) << result.out;
    if (!caughtBySanitizer) {
        EXPECT_EQ(result.err, "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Requests, CrashingPlugin,
    testing::Values(CrashCase{"SegvInInitialise", "34", "FF_INITIALISE_V2",
                              "the plugin crashed (SIGSEGV, segmentation fault)", "load"},
                    CrashCase{"SegvInAParameterName", "5", "FF_GETPARAMETERNAME (parameter 3)",
                              "the plugin crashed (SIGSEGV, segmentation fault)", "capability 11"},
                    CrashCase{"SegvInAFrame", "17", "FF_PROCESSOPENGL (frames at 96x54)",
                              "the plugin crashed (SIGSEGV, segmentation fault)", "FF_INSTANTIATEGL"},
                    CrashCase{"AbortInDeinstantiate", "19:abort", "FF_DEINSTANTIATEGL",
                              "the plugin crashed (SIGABRT, aborted)", "drawing inside the viewport at 160x90"},
                    CrashCase{"ExitInAFrame", "17:exit", "FF_PROCESSOPENGL (frames at 96x54)",
                              "the plugin ended the process (exit status 3)", "FF_INSTANTIATEGL"},
                    CrashCase{"HangInAFrame",
                              "17:hang",
                              "FF_PROCESSOPENGL (frames at 96x54)",
                              "the plugin did not answer within 3 s",
                              "FF_INSTANTIATEGL",
                              {"--time-limit", "3"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace fractalume::tool_tests
