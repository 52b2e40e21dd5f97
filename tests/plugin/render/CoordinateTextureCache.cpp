#include "tests/plugin/render/CoordinateTextureCache.h"

#include <map>
#include <memory>
#include <utility>

#include "tests/support/ValueOrFail.h"

namespace fractalume::render_test {

using test_support::valueOrFail;

const Texture& coordinateTexture(const CoordinateSampler& sampler) {
    // Made after the render environment, so destroyed before its context goes.
    static std::map<std::pair<int, GLint>, std::unique_ptr<Texture>> cache;
    auto& slot = cache[{sampler.size, sampler.wrap}];
    if (!slot) {
        slot = std::make_unique<Texture>(valueOrFail(makeCoordinateTexture(sampler), "coordinate texture"));
    }
    return *slot;
}

}  // namespace fractalume::render_test
