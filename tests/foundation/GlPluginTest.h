// The fixture for requests that need the host's GL context current: one GL context for the
// test suite (on $DISPLAY, or on a private Xvfb), current throughout every test. The test side
// calls GL through the host library's own loader; the plugin has to resolve its own entry points.
#pragma once

#include <optional>
#include <string>

#include "tests/foundation/FrameRig.h"
#include "host/CurrentGlContext.h"
#include "host/GlContext.h"
#include "host/PluginInstance.h"
#include "tests/foundation/PluginTest.h"

namespace fractalume::foundation {

constexpr int kFrameSize = 64;

using host::anyGlContextCurrent;
using host::releaseCurrentGlContext;

class GlPluginTest : public PluginTest {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    static host::GlContext& context() { return *context_; }

    // A 64 x 64 instance; test it with ASSERT_TRUE(instance) << instance.error() before use.
    host::Expected<host::PluginInstance> newInstance() const;
    // A 64 x 64 input and host framebuffer; fails the test if GL cannot make them.
    FrameRig newFrameRig() const;

private:
    static std::optional<host::GlContext> context_;
    static std::string contextError_;
};

}  // namespace fractalume::foundation
