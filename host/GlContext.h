// An OpenGL context made current on a small hidden pbuffer, for running a plugin outside any
// host application: a compatibility profile by default, or a core profile as the hosts of other
// platforms make it (4.1, or 3.2, forward-compatible, so only the core API is there). Opens $DISPLAY, or starts a
// private Xvfb when there is no display to open, and releases the context, the connection and the server on
// destruction.
//
// GL objects made while the context is current must be destroyed before it: declare the
// GlContext first so that it outlives them.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "host/Expected.h"

namespace fractalume::host {

struct GlContextFacts;

enum class GlProfile { Compatibility, Core };

// "compat" or "core", the spellings of the command line.
const char* profileName(GlProfile profile);

// In a sanitizer build, keeps the DRI driver that the current context loaded mapped until exit
// (as GlContext does for its own), so that LeakSanitizer can name its frames; nothing otherwise.
// For contexts made elsewhere, such as a window's.
void keepGlDriverMappedForLeakCheck();

struct GlContextOptions {
    GlProfile profile = GlProfile::Compatibility;
    // X display to open; empty means $DISPLAY.
    std::string display;
    // Start a private Xvfb when the display is unset or cannot be opened.
    bool allowPrivateServer = true;
    // Always use a private Xvfb, ignoring $DISPLAY.
    bool forcePrivateServer = false;
    // Size of the hidden pbuffer behind framebuffer 0.
    int pbufferWidth = 64;
    int pbufferHeight = 64;
    // Accept a context older than GL 3.0 (no framebuffer or vertex array objects), as a host on an
    // old driver may hand a plugin; for tests of what a plugin does there.
    bool acceptLegacyVersions = false;
};

class GlContext {
public:
    static Expected<GlContext> create(const GlContextOptions& options = {});

    GlContext(GlContext&&) noexcept;
    GlContext& operator=(GlContext&&) noexcept;
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;
    ~GlContext();

    // Makes this context current on the calling thread; false if GLX refuses.
    bool makeCurrent() const;
    bool isCurrent() const;

    GlProfile profile() const;
    const std::string& vendor() const;
    const std::string& renderer() const;
    const std::string& version() const;
    const std::string& shadingLanguageVersion() const;
    int maxTextureSize() const;
    // Width and height limits of glViewport.
    std::array<int, 2> maxViewportDims() const;

    // The X display in use, e.g. ":0".
    const std::string& displayName() const;
    bool usesPrivateServer() const;
    // Process id of the private Xvfb, or -1.
    int privateServerPid() const;

private:
    struct State;
    explicit GlContext(std::unique_ptr<State> state);
    // What the context offers, as read when it was made; behind the accessors above.
    const GlContextFacts& facts() const;
    std::unique_ptr<State> state_;
};

}  // namespace fractalume::host
