// One Fractalume filter on one source. OBS calls update() from its user interface thread and
// render() from its graphics thread; the values pass between them under a lock.
#pragma once

#include <obs.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "obs/EffectDrawer.h"
#include "obs/FractalumeFilter.h"

namespace fractalume::obs {

struct TexrenderDeleter {
    void operator()(gs_texrender_t* texrender) const { gs_texrender_destroy(texrender); }
};

class FilterInstance {
public:
    FilterInstance(obs_source_t* context, std::shared_ptr<const WrappedEffect> effect);
    // Needs OBS's graphics context: the GL objects go with it.
    ~FilterInstance();
    FilterInstance(const FilterInstance&) = delete;
    FilterInstance& operator=(const FilterInstance&) = delete;

    void update(obs_data_t* settings);
    void render();
    // How many frames the current instance of the effect has drawn (0 again after a size change),
    // and at which size (0 by 0 before it has one).
    int frames() const { return frames_.load(); }
    int width() const { return width_.load(); }
    int height() const { return height_.load(); }

private:
    bool prepareDrawer(int width, int height);
    GLuint renderInput(int width, int height);
    void drawOutput();

    obs_source_t* context_;
    // Declared before drawer_, so that the drawer's instance goes before the plugin may.
    std::shared_ptr<const WrappedEffect> effect_;
    std::mutex valuesMutex_;
    std::vector<float> values_;

    // Used on the graphics thread only.
    std::unique_ptr<gs_texrender_t, TexrenderDeleter> input_;
    std::unique_ptr<EffectDrawer> drawer_;
    int refusedWidth_ = 0;
    int refusedHeight_ = 0;
    bool frameFailureLogged_ = false;
    std::optional<std::uint64_t> drawnFrameTime_;
    std::uint64_t firstFrameTime_ = 0;
    std::atomic<int> frames_{0};
    std::atomic<int> width_{0};
    std::atomic<int> height_{0};
};

}  // namespace fractalume::obs
