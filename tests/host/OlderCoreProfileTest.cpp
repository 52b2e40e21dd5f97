// A driver whose core profile stops at 3.3 refuses the 4.1 core context asked for first; the
// context library then makes a 3.2 one, which such a driver gives as 3.3. Both profiles work
// there, one after the other in the same process, as `fractalume check` makes them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>

#include "host/Framebuffer.h"
#include "host/GlApi.h"
#include "host/GlContext.h"
#include "host/Image.h"
#include "host/TextureTransfer.h"

using namespace fractalume::host;

namespace {

struct OlderDriver {
    const char* name;
    const char* variable;
    const char* value;
};

void PrintTo(const OlderDriver& driver, std::ostream* out) {
    *out << driver.variable << '=' << driver.value;
}

void quit(const std::string& why) {
    std::fprintf(stderr, "%s\n", why.c_str());
    std::_Exit(1);
}

// Clears a render target to a colour and reads it back: the context draws, not just exists.
void expectContextDraws(GlProfile profile) {
    GlContextOptions options;
    options.profile = profile;
    auto context = GlContext::create(options);
    if (!context)
        quit(std::string(profileName(profile)) + " context refused: " + context.error());
    if (context.value().profile() != profile)
        quit(std::string("asked for ") + profileName(profile) + ", got " + profileName(context.value().profile()));
    if (profile == GlProfile::Core && context.value().version().rfind("3.3", 0) != 0)
        quit("the core context offers " + context.value().version() + ", not 3.3");
    {
        auto target = Framebuffer::create(4, 4);
        if (!target)
            quit(target.error());
        target.value().bind();
        glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        const Rgba8 seen = readFramebuffer(target.value()).pixel(1, 1);
        if (seen != Rgba8{0, 255, 0, 255} || glGetError() != GL_NO_ERROR)
            quit(std::string("the ") + profileName(profile) + " context did not clear a render target");
    }
    std::fprintf(stderr, "%s %s\n", profileName(profile), context.value().version().c_str());
}

// Runs in a child process: Mesa reads the driver and version settings when the display's GLX
// screen is first set up.
void bothProfilesOn(const OlderDriver& driver) {
    setenv(driver.variable, driver.value, 1);
    expectContextDraws(GlProfile::Compatibility);
    expectContextDraws(GlProfile::Core);
    std::_Exit(0);
}

class OlderCoreProfileTest : public testing::TestWithParam<OlderDriver> {};

TEST_P(OlderCoreProfileTest, CompatibilityThenCoreContextsDraw) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(bothProfilesOn(GetParam()), testing::ExitedWithCode(0), "core 3\\.3");
}

INSTANTIATE_TEST_SUITE_P(, OlderCoreProfileTest,
                         testing::Values(OlderDriver{"llvmpipe_at_3_3", "MESA_GL_VERSION_OVERRIDE", "3.3"},
                                         OlderDriver{"softpipe", "GALLIUM_DRIVER", "softpipe"}),
                         [](const testing::TestParamInfo<OlderDriver>& info) { return std::string(info.param.name); });

}  // namespace
