/*
 * Builds the per-pixel predictions a rendered picture can be compared with. The warped prediction
 * plans the fetches at a pixel's centre, withholds an answer where that plan is unstable, and
 * otherwise averages the sampler's fetches; the unwarped one samples the pixel's own position.
 * Both return closures holding copies of their arguments, so they can outlive the caller's
 * variables.
 */
#include "tests/plugin/render/ReferencePicture.h"

#include <cmath>

namespace fractalume::render_test {

Vec2 pixelCentre(const PixelRect& viewport, int x, int y) {
    // At width 96 the first column gives 0.5 / 96, about 0.0052; a neighbour outside the viewport
    // falls just below 0 or above 1.
    return Vec2{(static_cast<float>(x - viewport.x) + 0.5f) / static_cast<float>(viewport.width),
                (static_cast<float>(y - viewport.y) + 0.5f) / static_cast<float>(viewport.height)};
}

ExpectedColourAt referencePicture(const PixelRect& viewport, const ParameterValues& values, const EffectClocks& clocks,
                                  const CoordinateSampler& sampler) {
    const bool blurMoves = values[kDirBlur] != 0.0f || values[kBlurVibe] != 0.0f;
    return [=](int x, int y) -> std::optional<RgbaF> {
        const FetchPlan plan = planFetches(pixelCentre(viewport, x, y), values, clocks);
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                if (dx == 0 && dy == 0)
                    continue;
                // One differing neighbour among the eight is enough to drop the pixel.
                if (planFetches(pixelCentre(viewport, x + dx, y + dy), values, clocks).cells != plan.cells) {
                    return std::nullopt;
                }
            }
        }
        if (blurMoves) {
            const float dx = plan.blurOffset.x + 0.0001f;
            const float dy = plan.blurOffset.y + 0.0001f;
            if (std::sqrt(dx * dx + dy * dy) < 0.02f)
                return std::nullopt;
        }
        return sampler.meanOfFetches(plan);
    };
}

ExpectedColourAt unwarpedPicture(const PixelRect& viewport, const CoordinateSampler& sampler) {
    return [=](int x, int y) -> std::optional<RgbaF> {
        RgbaF texel = sampler.fetch(pixelCentre(viewport, x, y));
        // Alpha is forced opaque, whatever the sampler returned.
        texel.a = 1.0f;
        return texel;
    };
}

}  // namespace fractalume::render_test
