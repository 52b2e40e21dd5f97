/*
 * Sets up the picture, input texture and output framebuffer, then draws and reads back single
 * frames for the quirk tests.
 */
#include "tests/plugin/host_quirks/QuirkRig.h"

#include "host/TextureTransfer.h"

namespace fractalume::quirks {

void QuirkRig::SetUp() {
    SessionTest::SetUp();
    picture_ = makePattern(kSize, kSize);
    input_.emplace(valueOrFail(host::uploadImage(picture_), "input texture"));
    output_.emplace(session().makeFramebuffer(kSize, kSize));
}

void QuirkRig::TearDown() {
    // Released before the base class ends the session they were made in.
    output_.reset();
    input_.reset();
    SessionTest::TearDown();
}

host::Image QuirkRig::render(host::PluginInstance& instance) {
    EXPECT_EQ(instance.processFrame(*input_, *output_), FF_SUCCESS);
    return host::readFramebuffer(*output_);
}

}  // namespace fractalume::quirks
