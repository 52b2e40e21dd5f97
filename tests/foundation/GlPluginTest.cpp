/*
 * Puts the GL side under a plugin test: a session opened by load() supplies every instance, so
 * load() has to run before newInstance(). Instances and frame rigs share kFrameSize, which keeps
 * viewport and textures equal.
 */
#include "tests/foundation/GlPluginTest.h"

#include "tests/support/ValueOrFail.h"

// Xlib's macros (None, Bool, Status) would break the GoogleTest headers included above them.
#include <GL/glx.h>

namespace fractalume::foundation {

bool anyGlContextCurrent() {
    return glXGetCurrentContext() != nullptr;
}

bool releaseCurrentGlContext() {
    Display* display = glXGetCurrentDisplay();
    // Without a current display there is nothing to release through, so success means that no
    // context is current.
    if (display == nullptr)
        return glXGetCurrentContext() == nullptr;
    return glXMakeContextCurrent(display, None, None, nullptr) == True;
}

void GlPluginTest::load() {
    session_.emplace(test_support::valueOrFail(test_support::PluginSession::open(pluginPath()), "plugin session"));
}

host::PluginInstance GlPluginTest::newInstance() const {
    return session_->makeInstance(host::PixelRect{0, 0, kFrameSize, kFrameSize});
}

FrameRig GlPluginTest::newFrameRig() const {
    return test_support::valueOrFail(FrameRig::create(kFrameSize, kFrameSize), "frame rig");
}

}  // namespace fractalume::foundation
