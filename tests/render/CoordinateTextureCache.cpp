#include "tests/render/CoordinateTextureCache.h"

#include <map>
#include <memory>
#include <stdexcept>
#include <utility>

namespace fractalume::render_test {

const Texture& coordinateTexture(const CoordinateSampler& sampler) {
    // Made after the render environment, so destroyed before its context goes.
    static std::map<std::pair<int, GLint>, std::unique_ptr<Texture>> cache;
    auto& slot = cache[{sampler.size, sampler.wrap}];
    if (!slot) {
        auto texture = makeCoordinateTexture(sampler);
        if (!texture) throw std::runtime_error(texture.error());
        slot = std::make_unique<Texture>(std::move(texture).value());
    }
    return *slot;
}

}  // namespace fractalume::render_test
