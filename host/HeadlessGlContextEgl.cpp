/*
 * Creates an OpenGL context through EGL with no window and no drawing surface, and keeps it with a
 * snapshot of the driver's facts. Creation runs in a fixed order: load EGL, open a display, load
 * EGL again for that display, bind desktop OpenGL, create the context, make it current, resolve
 * the GL functions, read the facts. Each step relies on the ones before it, and a failure at any
 * of them returns an error while the partly filled state cleans up after itself. On success the
 * context is left current on the calling thread.
 */
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

// clang-format off
#include "host/GlApi.h"
#include <glad/egl.h>
// clang-format on
#include "host/GlContextFacts.h"
#include "host/HeadlessGlContext.h"

namespace fractalume::host {
namespace {

Error eglFailure(const std::string& why) {
    return Error{"cannot create an EGL context: " + why};
}

// Pairs an opened display with the name of the route that found it, which later error messages
// quote. It differs from EGL's own EGLDisplay only in letter case.
struct EglDisplay {
    EGLDisplay display = EGL_NO_DISPLAY;
    std::string platform;
};

// A display that needs no window system, initialised; EGL_NO_DISPLAY when none can be had.
EglDisplay openDisplay() {
    // The null test comes first, so a display that could not be obtained never reaches
    // eglInitialize and the next route is tried.
    auto initialised = [](EGLDisplay display) {
        EGLint major = 0, minor = 0;
        return display != EGL_NO_DISPLAY && eglInitialize(display, &major, &minor) == EGL_TRUE;
    };
    // These flags are filled by the display-less load at the start of create(), so openDisplay()
    // must run after it. Without the extensions the entry point used below may be null.
    if (GLAD_EGL_EXT_platform_base && GLAD_EGL_MESA_platform_surfaceless) {
        EGLDisplay display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (initialised(display))
            return {display, "surfaceless"};
    }
    if (GLAD_EGL_EXT_platform_base && GLAD_EGL_EXT_platform_device && GLAD_EGL_EXT_device_enumeration) {
        EGLint count = 0;
        // With a null array this call only asks for the number of devices. If it fails, count
        // stays 0, the vector is empty and the default display is tried next.
        eglQueryDevicesEXT(0, nullptr, &count);
        std::vector<EGLDeviceEXT> devices(static_cast<size_t>(count > 0 ? count : 0));
        if (count > 0 && eglQueryDevicesEXT(count, devices.data(), &count) == EGL_TRUE) {
            // The first device whose display initialises wins; one that fails is passed over.
            for (EGLDeviceEXT device : devices) {
                EGLDisplay display = eglGetPlatformDisplayEXT(EGL_PLATFORM_DEVICE_EXT, device, nullptr);
                if (initialised(display))
                    return {display, "device"};
            }
        }
    }
    EGLDisplay display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (initialised(display))
        return {display, "default"};
    return {};
}

// The caller must have bound the desktop OpenGL API and made the GLAD flags current for this
// display, because both eglCreateContext and the no-config test depend on them.
EGLContext createContext(EGLDisplay display, GlProfile profile) {
    std::vector<EGLint> attributes;
    if (profile == GlProfile::Core) {
        attributes = {EGL_CONTEXT_MAJOR_VERSION,
                      4,
                      EGL_CONTEXT_MINOR_VERSION,
                      1,
                      EGL_CONTEXT_OPENGL_PROFILE_MASK,
                      EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                      EGL_CONTEXT_OPENGL_FORWARD_COMPATIBLE,
                      EGL_TRUE,
                      EGL_NONE};
    } else {
        // No version is requested here, so the driver chooses one, and readFacts() later turns
        // away anything below 3.0.
        attributes = {EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
    }
    // Without a surface no configuration is needed; a driver that insists gets one for pbuffers.
    EGLConfig config = EGL_NO_CONFIG_KHR;
    if (!GLAD_EGL_KHR_no_config_context) {
        // Colour sizes are minimums: 8 accepts a configuration with 8 or more bits in that
        // channel.
        const EGLint wanted[] = {EGL_SURFACE_TYPE,
                                 EGL_PBUFFER_BIT,
                                 EGL_RENDERABLE_TYPE,
                                 EGL_OPENGL_BIT,
                                 EGL_RED_SIZE,
                                 8,
                                 EGL_GREEN_SIZE,
                                 8,
                                 EGL_BLUE_SIZE,
                                 8,
                                 EGL_ALPHA_SIZE,
                                 8,
                                 EGL_NONE};
        EGLint count = 0;
        // eglChooseConfig can succeed and still match nothing, so the count is tested as well as
        // the result.
        if (eglChooseConfig(display, wanted, &config, 1, &count) != EGL_TRUE || count < 1)
            return EGL_NO_CONTEXT;
    }
    return eglCreateContext(display, config, EGL_NO_CONTEXT, attributes.data());
}

std::string glString(GLenum name) {
    // glGetString returns null on an error, and a std::string must not be built from null.
    const auto* text = reinterpret_cast<const char*>(glGetString(name));
    return text ? text : "";
}

// Read here rather than through the GLX side's reader, so that a program using only this context
// links no X11.
Expected<GlContextFacts> readFacts(GlProfile profile) {
    GlContextFacts facts;
    facts.profile = profile;
    facts.vendor = glString(GL_VENDOR);
    facts.renderer = glString(GL_RENDERER);
    facts.version = glString(GL_VERSION);
    facts.shadingLanguageVersion = glString(GL_SHADING_LANGUAGE_VERSION);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &facts.maxTextureSize);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, facts.maxViewportDims.data());
    int major = 0;
    // Only the leading number counts: "4.6.0" gives 4 and passes, "2.1" gives 2 and is refused.
    // Text that starts with a word, such as "OpenGL ES 3.2", or an empty string yields no number
    // and is refused too.
    if (std::sscanf(facts.version.c_str(), "%d", &major) != 1 || major < 3)
        return eglFailure("OpenGL 3.0 or later is needed, the driver offers '" + facts.version + "' (" +
                          facts.renderer + ")");
    return facts;
}

}  // namespace

// Owns the context from the moment it is created, so every early return in create() releases
// whatever had been set up by then.
struct HeadlessGlContext::State {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    std::string platform;
    GlContextFacts facts;

    ~State() {
        if (display == EGL_NO_DISPLAY)
            return;
        if (context != EGL_NO_CONTEXT) {
            // EGL puts off destroying a context that is still current, so it is unbound from this
            // thread first.
            if (eglGetCurrentContext() == context)
                eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            eglDestroyContext(display, context);
        }
        // The display is not terminated: it is one per process and platform, and another
        // context on it (a second module, the host's own) would be destroyed with it. Mesa keeps
        // it until exit.
        eglReleaseThread();
    }
};

Expected<HeadlessGlContext> HeadlessGlContext::create(GlProfile profile) {
    if (gladLoaderLoadEGL(EGL_NO_DISPLAY) == 0)
        return eglFailure("the system's libEGL.so.1 cannot be loaded (on Debian or Ubuntu: apt-get install libegl1)");
    // Made before the display is opened; until a display is stored in it, its destructor does
    // nothing.
    auto state = std::make_unique<State>();
    EglDisplay opened = openDisplay();
    if (opened.display == EGL_NO_DISPLAY)
        return eglFailure("no EGL display without a window system (surfaceless, device or default)");
    state->display = opened.display;
    state->platform = opened.platform;
    // Loaded again for the display, so that its own extensions are known.
    if (gladLoaderLoadEGL(state->display) == 0)
        return eglFailure("cannot resolve the EGL entry points of the " + state->platform + " display");
    if (!GLAD_EGL_KHR_surfaceless_context)
        return eglFailure("the " + state->platform + " display cannot make a context current without a surface");
    // The bound API is per-thread state that eglCreateContext reads, so this has to come before
    // createContext().
    if (eglBindAPI(EGL_OPENGL_API) != EGL_TRUE)
        return eglFailure("the " + state->platform + " display offers no desktop OpenGL");
    state->context = createContext(state->display, profile);
    if (state->context == EGL_NO_CONTEXT)
        return eglFailure("the " + state->platform + " display refused a " +
                          (profile == GlProfile::Core ? "core" : "compatibility") + "-profile context");
    if (eglMakeCurrent(state->display, EGL_NO_SURFACE, EGL_NO_SURFACE, state->context) != EGL_TRUE)
        return eglFailure("cannot make the context current");
    // The GL functions are resolved only once the context is current, and readFacts() calls
    // through them.
    if (gladLoadGL(reinterpret_cast<GLADloadfunc>(eglGetProcAddress)) == 0)
        return eglFailure("cannot resolve the OpenGL entry points");

    auto facts = readFacts(profile);
    if (!facts)
        return Error{facts.error()};
    state->facts = std::move(facts.value());
    return HeadlessGlContext(std::move(state));
}

HeadlessGlContext::HeadlessGlContext(std::unique_ptr<State> state) : state_(std::move(state)) {}
// The moves and the destructor are defaulted here, where State is a complete type, as unique_ptr
// needs in order to delete it. A moved-from object holds no state, and of the methods below only
// isCurrent() may still be called on it.
HeadlessGlContext::HeadlessGlContext(HeadlessGlContext&&) noexcept = default;
HeadlessGlContext& HeadlessGlContext::operator=(HeadlessGlContext&&) noexcept = default;
HeadlessGlContext::~HeadlessGlContext() = default;

bool HeadlessGlContext::makeCurrent() const {
    return eglMakeCurrent(state_->display, EGL_NO_SURFACE, EGL_NO_SURFACE, state_->context) == EGL_TRUE;
}

bool HeadlessGlContext::isCurrent() const {
    // A finished object always holds a real context, so a thread with nothing current gets false.
    return state_ && eglGetCurrentContext() == state_->context;
}

bool HeadlessGlContext::release() const {
    // The answer is stored before eglReleaseThread() so that it reports the unbinding alone.
    const bool released = eglMakeCurrent(state_->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT) == EGL_TRUE;
    // The thread's own EGL state (its last error, its bound API) would otherwise stay allocated
    // until the thread ends.
    eglReleaseThread();
    return released;
}

// The reference points into the heap-held State, so it outlives a move of this object but not the
// destruction of the state.
const std::string& HeadlessGlContext::platform() const {
    return state_->platform;
}
const std::string& HeadlessGlContext::vendor() const {
    return state_->facts.vendor;
}
const std::string& HeadlessGlContext::renderer() const {
    return state_->facts.renderer;
}
const std::string& HeadlessGlContext::version() const {
    return state_->facts.version;
}
// Answered from the values read at creation, so the context need not be current on the calling
// thread.
int HeadlessGlContext::maxTextureSize() const {
    return state_->facts.maxTextureSize;
}
std::array<int, 2> HeadlessGlContext::maxViewportDims() const {
    return state_->facts.maxViewportDims;
}

}  // namespace fractalume::host
