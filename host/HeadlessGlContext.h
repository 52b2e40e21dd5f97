// An OpenGL context that needs no display and no window system: made through EGL, current with
// no surface (everything is drawn into framebuffer objects). On Mesa it comes from the surfaceless
// platform, else from the first EGL device, else from EGL's default display, so a machine with a
// GPU gets the GPU's driver. Destroyed on whichever thread the owner is destroyed on, once no
// other thread has it current.
//
// Like every GL context it can be current on one thread at a time; GL objects made while it is
// current must be destroyed before it.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "host/Expected.h"
#include "host/GlContext.h"

namespace fractalume::host {

class HeadlessGlContext {
public:
    // Makes the new context current on the calling thread and resolves the host library's GL
    // entry points for it.
    static Expected<HeadlessGlContext> create(GlProfile profile = GlProfile::Compatibility);

    HeadlessGlContext(HeadlessGlContext&&) noexcept;
    HeadlessGlContext& operator=(HeadlessGlContext&&) noexcept;
    HeadlessGlContext(const HeadlessGlContext&) = delete;
    HeadlessGlContext& operator=(const HeadlessGlContext&) = delete;
    ~HeadlessGlContext();

    bool makeCurrent() const;
    bool isCurrent() const;
    // Leaves the calling thread with no current EGL context and frees the thread's EGL state.
    bool release() const;

    // "surfaceless", "device" or "default": which EGL display the context lives on.
    const std::string& platform() const;
    const std::string& vendor() const;
    const std::string& renderer() const;
    const std::string& version() const;
    int maxTextureSize() const;
    std::array<int, 2> maxViewportDims() const;

private:
    struct State;
    explicit HeadlessGlContext(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace fractalume::host
