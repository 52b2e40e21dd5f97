/*
 * Builds the GL context, plugin, input picture and output afresh for each test, then draws and
 * reads back frames through them. SetUp stops at the first failure, and render needs all it made.
 */
#include "tests/host_quirks/QuirkRig.h"

#include "tests/harden_common/PictureCheck.h"
#include "host/TextureTransfer.h"

namespace fractalume::quirks {

void QuirkRig::SetUp() {
    auto context = host::GlContext::create();
    ASSERT_TRUE(context.ok()) << context.error();
    context_.emplace(std::move(context).value());
    auto library = host::PluginLibrary::open(FRACTALUME_PLUGIN);
    ASSERT_TRUE(library.ok()) << library.error();
    library_.emplace(std::move(library).value());

    picture_ = harden::makePattern(kSize, kSize);
    auto input = host::uploadImage(picture_);
    ASSERT_TRUE(input.ok()) << input.error();
    input_.emplace(std::move(input).value());
    auto output = host::Framebuffer::create(kSize, kSize);
    ASSERT_TRUE(output.ok()) << output.error();
    output_.emplace(std::move(output).value());
}

// Reverse order of SetUp: the texture and framebuffer are GL objects, so the context goes last.
// Resetting an empty optional does nothing, which covers a SetUp that stopped halfway.
void QuirkRig::TearDown() {
    output_.reset();
    input_.reset();
    library_.reset();
    context_.reset();
}

host::Image QuirkRig::render(host::PluginInstance& instance) {
    EXPECT_EQ(instance.processFrame(*input_, *output_), FF_SUCCESS);
    return host::readFramebuffer(*output_);
}

}  // namespace fractalume::quirks
