// The GL context on a machine without an X display: it brings up a private Xvfb, renders, and
// leaves no server behind, and says plainly what is missing when it cannot.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "host/GlContext.h"
#include "host/ShaderProgram.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/ValueOrFail.h"

using namespace fractalume::host;
using namespace fractalume::test_support;

namespace {

// Gone, or a zombie waiting for a reaper that is not ours.
bool processGone(pid_t pid) {
    // Signal 0 delivers nothing and only tests whether the pid can be signalled. A zombie still
    // answers it, so the state in /proc has to be read as well.
    if (kill(pid, 0) != 0)
        return true;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string pidField, command, state;
    // The fields are split at whitespace, so the third word is the state only while the command
    // name holds no space, as in "(Xvfb)". If the process vanishes before the file is opened,
    // state stays empty and the answer is false; the next poll's kill settles it.
    stat >> pidField >> command >> state;
    return state == "Z";
}

// Polls every 20 ms for about 10 seconds on a clock that wall-time changes do not move. The
// process is checked before the deadline, so one that is already gone returns true without a
// sleep.
bool waitUntilGone(pid_t pid) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!processGone(pid)) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Positions from -1 to 1 become texture coordinates from 0 to 1: -1 * 0.5 + 0.5 = 0 and 1 * 0.5 +
// 0.5 = 1.
const char* kGlsl120Vertex = R"(#version 120
attribute vec2 aPos;
varying vec2 vUV;
void main() { vUV = aPos * 0.5 + 0.5; gl_Position = vec4(aPos, 0.0, 1.0); }
)";
const char* kGlsl120Fragment = R"(#version 120
uniform sampler2D uInput;
varying vec2 vUV;
void main() { gl_FragColor = texture2D(uInput, vUV); }
)";

}  // namespace

TEST(PrivateXServer, ContextWithoutDisplayStartsServerAndStopsIt) {
    // Declared outside the inner block, so DISPLAY comes back only after the context has gone and
    // the wait is over.
    ScopedEnvironment noDisplay("DISPLAY", std::nullopt);
    pid_t serverPid = -1;
    {
        // The inner block ends the context's life before the wait below; the pid is copied out
        // because the context cannot be asked for it afterwards.
        auto context = valueOrFail(GlContext::create(), "GL context");
        EXPECT_TRUE(context.usesPrivateServer());
        serverPid = context.privateServerPid();
        // Must stop the test: kill() takes 0 and -1 as groups of processes, so waitUntilGone would
        // watch the wrong thing.
        ASSERT_GT(serverPid, 0);
        EXPECT_TRUE(context.isCurrent());
        EXPECT_FALSE(context.renderer().empty());
        EXPECT_GT(context.maxTextureSize(), 0);
        EXPECT_GT(context.maxViewportDims()[0], 0);
        EXPECT_GT(context.maxViewportDims()[1], 0);

        auto program = ShaderProgram::build(kGlsl120Vertex, kGlsl120Fragment, {{0, "aPos"}});
        EXPECT_TRUE(program) << program.error() << " (" << context.version() << ")";
    }
    EXPECT_TRUE(waitUntilGone(serverPid)) << "Xvfb " << serverPid << " outlived its GlContext";
}

TEST(PrivateXServer, DisplayThatCannotBeOpenedFallsBackToPrivateServer) {
    ScopedEnvironment badDisplay("DISPLAY", std::string(":64999"));
    auto context = valueOrFail(GlContext::create(), "GL context");
    EXPECT_TRUE(context.usesPrivateServer());
    EXPECT_NE(context.displayName(), ":64999");
}

// A server that outlives main(): the process must still exit cleanly (a static GlContext
// closes its connection before the server goes) and leave no server running.
class ServerOutlivingMain : public testing::TestWithParam<const char*> {};

TEST_P(ServerOutlivingMain, StopsAtNormalExit) {
    // The test binary runs itself again with a helper option. The pid is written out because
    // /proc/self would mean the shell that popen starts. Merging stderr puts the helper's error
    // message into the output shown on failure.
    const std::string command = "/proc/" + std::to_string(getpid()) + "/exe " + GetParam() + " 2>&1";
    std::FILE* child = popen(command.c_str(), "r");
    ASSERT_NE(child, nullptr);
    std::string output;
    char buffer[256];
    // Reading to the end before pclose keeps the child from blocking on a full pipe.
    while (std::fgets(buffer, sizeof buffer, child))
        output += buffer;
    const int status = pclose(child);
    int serverPid = -1;
    // The pid must come first in the output, since %d skips only leading whitespace; an error
    // message there gives 0 conversions and is shown instead.
    ASSERT_EQ(std::sscanf(output.c_str(), "%d", &serverPid), 1) << "the helper printed no server pid: " << output;
    EXPECT_EQ(status, 0) << "the helper did not exit cleanly: " << output;
    ASSERT_GT(serverPid, 0);
    EXPECT_TRUE(waitUntilGone(serverPid)) << "Xvfb " << serverPid << " outlived the process that started it";
}

// GoogleTest accepts only letters, digits and underscores in these names, so the options with
// their dashes cannot serve as names themselves.
INSTANTIATE_TEST_SUITE_P(Owners, ServerOutlivingMain, testing::Values("--leak-private-server", "--static-context"),
                         [](const auto& info) {
                             return std::string(info.param) == "--static-context" ? "ContextInStatic" : "LeakedServer";
                         });

struct MissingServerCase {
    const char* name;
    bool allowPrivateServer;
    const char* path;
    const char* expectedText;
};

class ContextWithoutDisplayFails : public testing::TestWithParam<MissingServerCase> {};

TEST_P(ContextWithoutDisplayFails, WithOneLineReason) {
    const auto& param = GetParam();
    ScopedEnvironment noDisplay("DISPLAY", std::nullopt);
    ScopedEnvironment path("PATH", std::string(param.path));
    GlContextOptions options;
    options.allowPrivateServer = param.allowPrivateServer;
    auto context = GlContext::create(options);
    ASSERT_FALSE(context);
    EXPECT_NE(context.error().find(param.expectedText), std::string::npos) << context.error();
    EXPECT_EQ(context.error().find('\n'), std::string::npos) << context.error();
}

// The first row allows a server but leaves PATH with nowhere to find one. The second keeps the
// usual folders, so its refusal has to come from the option.
INSTANTIATE_TEST_SUITE_P(
    Reasons, ContextWithoutDisplayFails,
    testing::Values(MissingServerCase{"XvfbNotInstalled", true, "/nonexistent", "apt-get install xvfb"},
                    MissingServerCase{"PrivateServerNotAllowed", false, "/usr/bin:/bin", "DISPLAY is not set"}),
    [](const auto& info) { return std::string(info.param.name); });
