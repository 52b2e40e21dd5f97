#include "bench/FrameScene.h"

#include "host/TestCard.h"
#include "host/TextureTransfer.h"

namespace fractalume::bench {

host::Expected<FrameScene> FrameScene::create(FrameSize size) {
    // Hosts hand their textures over with linear filtering; the effect sets none of its own.
    host::Expected<host::Texture> input = host::uploadImage(host::makeTestCard(size.width, size.height));
    if (!input)
        return host::Error{input.error()};
    host::Expected<host::Framebuffer> output = host::Framebuffer::create(size.width, size.height);
    if (!output)
        return host::Error{output.error()};
    return FrameScene(size, std::move(*input), std::move(*output));
}

}  // namespace fractalume::bench
