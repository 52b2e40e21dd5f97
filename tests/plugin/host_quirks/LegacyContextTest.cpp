// A host whose context is older than GL 3.0 (Mesa told to offer 2.1): the plugin has no
// framebuffer or vertex array objects there. Instantiation answers FF_FAIL with one line in the
// host's log, instead of calling an entry point the loader could not resolve.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/GlContext.h"
#include "host/PluginInstance.h"
#include "host/PluginLibrary.h"
#include "tests/support/PluginSession.h"

using namespace fractalume;

namespace {

std::string loggedLines;

void recordLogLine(const char* line) {
    loggedLines += line;
    loggedLines += '\n';
}

// Runs in a child process: the version override must be in place before the first context.
void instantiateInAGl21Context() {
    auto quit = [](const std::string& why) {
        std::fprintf(stderr, "%s\n", why.c_str());
        std::_Exit(1);
    };
    setenv("MESA_GL_VERSION_OVERRIDE", "2.1", 1);
    host::GlContextOptions options;
    options.acceptLegacyVersions = true;
    auto context = host::GlContext::create(options);
    if (!context)
        quit("no GL 2.1 context: " + context.error());
    if (context.value().version().rfind("2.1", 0) != 0)
        quit("the context offers " + context.value().version() + ", not 2.1");
    auto plugin = host::PluginLibrary::open(test_support::builtPluginPath());
    if (!plugin)
        quit(plugin.error());
    plugin.value().setLogCallback(recordLogLine);
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto instance = host::PluginInstance::create(plugin.value(), host::PixelRect{0, 0, 32, 32});
        if (instance)
            quit("the plugin made an instance in a GL 2.1 context");
    }
    if (glGetError() != GL_NO_ERROR)
        quit("the refusal left a GL error behind");
    const std::string expected = "needs OpenGL 3.0 or later";
    if (loggedLines.find(expected) == std::string::npos || loggedLines.find('\n') + 1 == loggedLines.size())
        quit("the log did not get one line per refusal naming the version: '" + loggedLines + "'");
    std::fputs(loggedLines.c_str(), stderr);
    std::_Exit(0);
}

TEST(LegacyContextTest, InstantiationBelowGl30FailsWithOneLogLineAndNoCrash) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(instantiateInAGl21Context(), testing::ExitedWithCode(0), "needs OpenGL 3.0 or later");
}

}  // namespace
