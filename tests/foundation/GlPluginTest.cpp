#include "tests/foundation/GlPluginTest.h"

#include <stdexcept>

namespace fractalume::foundation {

std::optional<host::GlContext> GlPluginTest::context_;
std::string GlPluginTest::contextError_;

void GlPluginTest::SetUpTestSuite() {
    if (context_) return;
    auto made = host::GlContext::create();
    if (made) {
        context_.emplace(std::move(made).value());
    } else {
        contextError_ = made.error();
    }
}

void GlPluginTest::TearDownTestSuite() { context_.reset(); }

void GlPluginTest::SetUp() {
    ASSERT_TRUE(context_.has_value()) << contextError_;
    ASSERT_TRUE(context_->makeCurrent()) << "cannot make the GL context current";
    PluginTest::SetUp();
}

host::Expected<host::PluginInstance> GlPluginTest::newInstance() const {
    return host::PluginInstance::create(plugin(), host::PixelRect{0, 0, kFrameSize, kFrameSize});
}

FrameRig GlPluginTest::newFrameRig() const {
    auto rig = FrameRig::create(kFrameSize, kFrameSize);
    // Tests take the rig by value; without GL objects there is nothing to test.
    if (!rig) throw std::runtime_error("cannot make the frame rig: " + rig.error());
    return std::move(rig).value();
}

}  // namespace fractalume::foundation
