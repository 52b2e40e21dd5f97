// The fixture for requests that need the host's GL context current: a whole plugin session for
// every test (a GL context on $DISPLAY, or on a private Xvfb, and the freshly loaded library),
// current throughout the test. The test side calls GL through the host library's own loader; the
// plugin has to resolve its own entry points.
#pragma once

#include "host/CurrentGlContext.h"
#include "host/GlContext.h"
#include "host/PixelRect.h"
#include "host/PluginInstance.h"
#include "tests/plugin/foundation/FrameRig.h"
#include "tests/plugin/foundation/PluginTest.h"

namespace fractalume::foundation {

constexpr int kFrameSize = 64;

using host::anyGlContextCurrent;
using host::releaseCurrentGlContext;

class GlPluginTest : public PluginTest {
protected:
    void load() override;

    host::GlContext& context() { return session_->context(); }

    // A 64 x 64 instance; the test fails when the plugin refuses it.
    host::PluginInstance newInstance() const;
    // A 64 x 64 input and host framebuffer; the test fails if GL cannot make them.
    FrameRig newFrameRig() const;
};

}  // namespace fractalume::foundation
