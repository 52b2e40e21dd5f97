#include <X11/Xlib.h>
#include <dlfcn.h>
#include <link.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

#include "host/GlContext.h"
#include "host/GlContextFacts.h"
#include "host/GlxApi.h"
#include "host/PrivateXServer.h"

namespace fractalume::host {
namespace {

// GLX reports a refused context through an X error, which by default ends the process.
int xErrorsSeen = 0;
int countXError(Display*, XErrorEvent*) {
    ++xErrorsSeen;
    return 0;
}

// Each check answers for the requests made since the previous one, so that a refused attempt
// does not make the next, accepted one look refused as well.
class XErrorTrap {
public:
    XErrorTrap() : previous_(XSetErrorHandler(countXError)) { xErrorsSeen = 0; }
    ~XErrorTrap() { XSetErrorHandler(previous_); }
    bool caught(Display* display) const {
        XSync(display, False);
        const bool seen = xErrorsSeen != 0;
        xErrorsSeen = 0;
        return seen;
    }

private:
    int (*previous_)(Display*, XErrorEvent*);
};

// A context the server refused may still have been handed back; it is destroyed, not dropped.
GLXContext keepUnlessRefused(Display* display, GLXContext context, const XErrorTrap& trap) {
    if (!trap.caught(display))
        return context;
    if (context) {
        glXDestroyContext(display, context);
        trap.caught(display);  // whatever the server says of a context it never made
    }
    return nullptr;
}

bool hasExtension(const char* list, const char* name) {
    if (!list)
        return false;
    const size_t length = std::strlen(name);
    for (const char* at = std::strstr(list, name); at; at = std::strstr(at + 1, name)) {
        const bool startsWord = at == list || at[-1] == ' ';
        const bool endsWord = at[length] == ' ' || at[length] == '\0';
        if (startsWord && endsWord)
            return true;
    }
    return false;
}

// FRACTALUME_LEAK_CHECKED: the build runs under AddressSanitizer, as CMake configured it.
#if FRACTALUME_LEAK_CHECKED
// LeakSanitizer names the code behind a leak only at exit, when libGL has already unloaded the
// DRI driver it loaded; kept mapped, the driver's own leaks can be named and suppressed.
void keepGlDriverLoaded() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name != nullptr && std::strstr(info->dlpi_name, "_dri.so") != nullptr)
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}
#endif

// Mesa's software rasteriser copies the front buffer into a pbuffer with XShmPutImage at the
// depth of the configuration's X visual, while the server makes the pbuffer as deep as the
// colour buffer: a 32-bit configuration tied to a 24-bit visual turns the first draw into
// framebuffer 0 into a BadMatch. So take an 8-bit configuration whose visual, if it has one, is
// as deep as its colour buffer, with alpha where the server offers that (a 32-bit visual).
GLXFBConfig choosePbufferConfig(Display* display, int screen) {
    const int attributes[] = {GLX_DRAWABLE_TYPE,
                              GLX_PBUFFER_BIT,
                              GLX_RENDER_TYPE,
                              GLX_RGBA_BIT,
                              GLX_RED_SIZE,
                              8,
                              GLX_GREEN_SIZE,
                              8,
                              GLX_BLUE_SIZE,
                              8,
                              GLX_ALPHA_SIZE,
                              0,
                              None};
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(display, screen, attributes, &count);
    GLXFBConfig withAlpha = nullptr, withoutAlpha = nullptr, firstWithAlpha = nullptr;
    for (int i = 0; i < count; ++i) {
        auto attribute = [&](int name) {
            int value = 0;
            glXGetFBConfigAttrib(display, configs[i], name, &value);
            return value;
        };
        const int alpha = attribute(GLX_ALPHA_SIZE);
        if (attribute(GLX_RED_SIZE) != 8 || attribute(GLX_GREEN_SIZE) != 8 || attribute(GLX_BLUE_SIZE) != 8 ||
            (alpha != 8 && alpha != 0))
            continue;
        if (alpha == 8 && !firstWithAlpha)
            firstWithAlpha = configs[i];
        XVisualInfo* visual = glXGetVisualFromFBConfig(display, configs[i]);
        const bool depthsAgree = !visual || visual->depth == attribute(GLX_BUFFER_SIZE);
        if (visual)
            XFree(visual);
        if (depthsAgree && alpha == 8 && !withAlpha)
            withAlpha = configs[i];
        if (depthsAgree && alpha == 0 && !withoutAlpha)
            withoutAlpha = configs[i];
    }
    if (configs)
        XFree(configs);
    // With none of those, framebuffer 0 stays unsafe, but framebuffer objects work on any.
    return withAlpha ? withAlpha : withoutAlpha ? withoutAlpha : firstWithAlpha;
}

GLXContext createCompatibilityContext(Display* display, GLXFBConfig config, PFNGLXCREATECONTEXTATTRIBSARBPROC create,
                                      const XErrorTrap& trap) {
    GLXContext context = nullptr;
    if (create) {
        const int attributes[] = {GLX_CONTEXT_PROFILE_MASK_ARB, GLX_CONTEXT_COMPATIBILITY_PROFILE_BIT_ARB, None};
        context = keepUnlessRefused(display, create(display, config, nullptr, True, attributes), trap);
    }
    if (!context)
        context = keepUnlessRefused(display, glXCreateNewContext(display, config, GLX_RGBA_TYPE, nullptr, True), trap);
    return context;
}

// 4.1 is what the hosts of other platforms ask for; 3.2 is the oldest core profile there is.
GLXContext createCoreContext(Display* display, GLXFBConfig config, PFNGLXCREATECONTEXTATTRIBSARBPROC create,
                             const XErrorTrap& trap) {
    if (!create)
        return nullptr;
    for (const auto& [major, minor] : {std::pair{4, 1}, std::pair{3, 2}}) {
        const int attributes[] = {GLX_CONTEXT_MAJOR_VERSION_ARB,
                                  major,
                                  GLX_CONTEXT_MINOR_VERSION_ARB,
                                  minor,
                                  GLX_CONTEXT_PROFILE_MASK_ARB,
                                  GLX_CONTEXT_CORE_PROFILE_BIT_ARB,
                                  GLX_CONTEXT_FLAGS_ARB,
                                  GLX_CONTEXT_FORWARD_COMPATIBLE_BIT_ARB,
                                  None};
        GLXContext context = keepUnlessRefused(display, create(display, config, nullptr, True, attributes), trap);
        if (context)
            return context;
    }
    return nullptr;
}

}  // namespace

void keepGlDriverMappedForLeakCheck() {
#if FRACTALUME_LEAK_CHECKED
    keepGlDriverLoaded();
#endif
}

struct GlContext::State {
    std::optional<PrivateXServer> server;
    std::string displayName;
    Display* display = nullptr;
    GLXPbuffer pbuffer = 0;
    GLXContext context = nullptr;
    GlContextFacts facts;

    ~State() {
        if (display) {
            if (context && glXGetCurrentContext() == context)
                glXMakeContextCurrent(display, None, None, nullptr);
            if (context)
                glXDestroyContext(display, context);
            if (pbuffer)
                glXDestroyPbuffer(display, pbuffer);
            XCloseDisplay(display);
        }
        server.reset();  // only after the connection to it is closed
    }
};

Expected<GlContext> GlContext::create(const GlContextOptions& options) {
    auto state = std::make_unique<State>();

    std::string requested = options.display;
    if (requested.empty()) {
        const char* fromEnvironment = std::getenv("DISPLAY");
        if (fromEnvironment)
            requested = fromEnvironment;
    }
    if (!options.forcePrivateServer && !requested.empty()) {
        state->display = XOpenDisplay(requested.c_str());
        if (state->display)
            state->displayName = requested;
    }
    if (!state->display) {
        if (!options.allowPrivateServer && !options.forcePrivateServer) {
            return contextFailure(requested.empty() ? "DISPLAY is not set"
                                                    : "cannot open X display '" + requested + "'");
        }
        auto server = PrivateXServer::start();
        if (!server)
            return Error{server.error()};
        state->server.emplace(std::move(server).value());
        state->displayName = state->server->displayName();
        state->display = XOpenDisplay(state->displayName.c_str());
        if (!state->display)
            return contextFailure("cannot open the private X display '" + state->displayName + "'");
    }
    Display* display = state->display;
    const int screen = DefaultScreen(display);

    int glxMajor = 0, glxMinor = 0;
    if (!glXQueryVersion(display, &glxMajor, &glxMinor) || glxMajor < 1 || (glxMajor == 1 && glxMinor < 3))
        return contextFailure("display '" + state->displayName + "' offers no GLX 1.3");

    const GLXFBConfig config = choosePbufferConfig(display, screen);
    if (!config)
        return contextFailure("display '" + state->displayName + "' has no 8-bit RGBA pbuffer configuration");

    XErrorTrap trap;
    const int pbufferAttributes[] = {GLX_PBUFFER_WIDTH, options.pbufferWidth, GLX_PBUFFER_HEIGHT, options.pbufferHeight,
                                     None};
    state->pbuffer = glXCreatePbuffer(display, config, pbufferAttributes);
    if (!state->pbuffer || trap.caught(display)) {
        state->pbuffer = 0;
        return contextFailure("cannot create a pbuffer");
    }

    PFNGLXCREATECONTEXTATTRIBSARBPROC createContextAttribs = nullptr;
    if (hasExtension(glXQueryExtensionsString(display, screen), "GLX_ARB_create_context_profile"))
        createContextAttribs = reinterpret_cast<PFNGLXCREATECONTEXTATTRIBSARBPROC>(
            glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXCreateContextAttribsARB")));
    if (options.profile == GlProfile::Core) {
        state->context = createCoreContext(display, config, createContextAttribs, trap);
        if (!state->context)
            return contextFailure("GLX refused a 4.1 or 3.2 core-profile context");
    } else {
        state->context = createCompatibilityContext(display, config, createContextAttribs, trap);
        if (!state->context)
            return contextFailure("GLX refused a compatibility-profile context");
    }

    if (!glXMakeContextCurrent(display, state->pbuffer, state->pbuffer, state->context) || trap.caught(display))
        return contextFailure("cannot make the context current");
#if FRACTALUME_LEAK_CHECKED
    keepGlDriverLoaded();
#endif
    if (gladLoaderLoadGL() == 0)
        return contextFailure("cannot resolve the OpenGL entry points");

    auto facts = readCurrentContextFacts(options, "GLX");
    if (!facts)
        return Error{facts.error()};
    state->facts = std::move(facts.value());

    return GlContext(std::move(state));
}

GlContext::GlContext(std::unique_ptr<State> state) : state_(std::move(state)) {}
GlContext::GlContext(GlContext&&) noexcept = default;
GlContext& GlContext::operator=(GlContext&&) noexcept = default;
GlContext::~GlContext() = default;

bool GlContext::makeCurrent() const {
    return glXMakeContextCurrent(state_->display, state_->pbuffer, state_->pbuffer, state_->context);
}

bool GlContext::isCurrent() const {
    return state_ && glXGetCurrentContext() == state_->context;
}

const GlContextFacts& GlContext::facts() const {
    return state_->facts;
}
const std::string& GlContext::displayName() const {
    return state_->displayName;
}
bool GlContext::usesPrivateServer() const {
    return state_->server.has_value();
}
int GlContext::privateServerPid() const {
    return state_->server ? state_->server->pid() : -1;
}

}  // namespace fractalume::host
