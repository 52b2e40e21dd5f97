// The Windows side of GlContext: a WGL context on a hidden window of its own. The window's
// client area stands for the pbuffer of the X11 side, so framebuffer 0 has the size asked for.
// No X display is involved: the options that name one are ignored.
#include <windows.h>

#include <cstdio>
#include <string>
#include <utility>

#include "host/GlApi.h"
#include "host/GlContext.h"
#include "host/GlContextFacts.h"

namespace fractalume::host {
namespace {

// From WGL_ARB_create_context and WGL_ARB_create_context_profile.
constexpr int kContextMajorVersion = 0x2091;
constexpr int kContextMinorVersion = 0x2092;
constexpr int kContextFlags = 0x2094;
constexpr int kContextProfileMask = 0x9126;
constexpr int kContextCoreProfileBit = 0x0001;
constexpr int kContextCompatibilityProfileBit = 0x0002;
constexpr int kContextForwardCompatibleBit = 0x0002;
using CreateContextAttribsFn = HGLRC(WINAPI*)(HDC, HGLRC, const int*);

constexpr wchar_t kWindowClass[] = L"FractalumeGlContext";

bool registerWindowClass() {
    static const bool registered = [] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.style = CS_OWNDC;
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kWindowClass;
        return RegisterClassExW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }();
    return registered;
}

// A compatibility profile where the driver can say so, else whatever context WGL makes by itself
// (which is one: a legacy context has the whole API).
HGLRC createCompatibilityContext(HDC deviceContext, CreateContextAttribsFn create) {
    if (create) {
        const int attributes[] = {kContextProfileMask, kContextCompatibilityProfileBit, 0};
        if (HGLRC context = create(deviceContext, nullptr, attributes))
            return context;
    }
    return wglCreateContext(deviceContext);
}

// 4.1 is what the hosts of other platforms ask for; 3.2 is the oldest core profile there is.
HGLRC createCoreContext(HDC deviceContext, CreateContextAttribsFn create) {
    if (!create)
        return nullptr;
    for (const auto& [major, minor] : {std::pair{4, 1}, std::pair{3, 2}}) {
        const int attributes[] = {
            kContextMajorVersion,   major,         kContextMinorVersion,         minor, kContextProfileMask,
            kContextCoreProfileBit, kContextFlags, kContextForwardCompatibleBit, 0};
        if (HGLRC context = create(deviceContext, nullptr, attributes))
            return context;
    }
    return nullptr;
}

}  // namespace

// No leak checker runs on this platform.
void keepGlDriverMappedForLeakCheck() {}

struct GlContext::State {
    HWND window = nullptr;
    HDC deviceContext = nullptr;
    HGLRC context = nullptr;
    std::string displayName;
    GlContextFacts facts;

    ~State() {
        if (context) {
            if (wglGetCurrentContext() == context)
                wglMakeCurrent(nullptr, nullptr);
            wglDeleteContext(context);
        }
        if (deviceContext)
            ReleaseDC(window, deviceContext);
        if (window)
            DestroyWindow(window);
    }
};

Expected<GlContext> GlContext::create(const GlContextOptions& options) {
    auto state = std::make_unique<State>();
    if (!registerWindowClass())
        return contextFailure("cannot register the window class");

    // A window of that client size, never shown.
    RECT frame{0, 0, options.pbufferWidth, options.pbufferHeight};
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    state->window = CreateWindowExW(0, kWindowClass, L"Fractalume", WS_OVERLAPPEDWINDOW, 0, 0, frame.right - frame.left,
                                    frame.bottom - frame.top, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!state->window)
        return contextFailure("cannot create the hidden window");
    state->deviceContext = GetDC(state->window);
    if (!state->deviceContext)
        return contextFailure("the hidden window has no device context");

    PIXELFORMATDESCRIPTOR wanted{};
    wanted.nSize = sizeof wanted;
    wanted.nVersion = 1;
    wanted.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    wanted.iPixelType = PFD_TYPE_RGBA;
    wanted.cColorBits = 24;
    wanted.cAlphaBits = 8;
    wanted.iLayerType = PFD_MAIN_PLANE;
    const int format = ChoosePixelFormat(state->deviceContext, &wanted);
    if (format == 0 || !SetPixelFormat(state->deviceContext, format, &wanted))
        return contextFailure("no 8-bit RGBA pixel format with OpenGL");

    // wglCreateContextAttribsARB is an entry point of a context: a first, plain one finds it.
    HGLRC bootstrap = wglCreateContext(state->deviceContext);
    if (!bootstrap || !wglMakeCurrent(state->deviceContext, bootstrap)) {
        if (bootstrap)
            wglDeleteContext(bootstrap);
        return contextFailure("WGL refused a context");
    }
    auto createContextAttribs = reinterpret_cast<CreateContextAttribsFn>(
        reinterpret_cast<void*>(wglGetProcAddress("wglCreateContextAttribsARB")));
    state->context = options.profile == GlProfile::Core
                         ? createCoreContext(state->deviceContext, createContextAttribs)
                         : createCompatibilityContext(state->deviceContext, createContextAttribs);
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(bootstrap);
    if (!state->context)
        return contextFailure(options.profile == GlProfile::Core ? "WGL refused a 4.1 or 3.2 core-profile context"
                                                                 : "WGL refused a compatibility-profile context");

    if (!wglMakeCurrent(state->deviceContext, state->context))
        return contextFailure("cannot make the context current");
    if (gladLoaderLoadGL() == 0)
        return contextFailure("cannot resolve the OpenGL entry points");

    auto facts = readCurrentContextFacts(options, "WGL");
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
    return wglMakeCurrent(state_->deviceContext, state_->context) == TRUE;
}

bool GlContext::isCurrent() const {
    return state_ && wglGetCurrentContext() == state_->context;
}

const GlContextFacts& GlContext::facts() const {
    return state_->facts;
}
const std::string& GlContext::displayName() const {
    return state_->displayName;
}
bool GlContext::usesPrivateServer() const {
    return false;
}
int GlContext::privateServerPid() const {
    return -1;
}

}  // namespace fractalume::host
