/*
 * Ties the tests to one plugin session: load() opens it into session_, and newInstance() and
 * newFrameRig() both use kFrameSize, so the viewport and the framebuffer cover the same area.
 */
#include "tests/plugin/foundation/GlPluginTest.h"

#include "tests/support/ValueOrFail.h"

namespace fractalume::foundation {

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
