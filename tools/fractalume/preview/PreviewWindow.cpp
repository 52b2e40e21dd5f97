/*
 * Opens the preview's GLFW window, makes its OpenGL context current and turns keyboard callbacks
 * into a queue. The constructor works in a fixed order: GLFW is initialised, the window is made,
 * its context becomes current, and then the GL entry points are loaded through it. GLFW calls
 * onKey and onCharacter while processEvents runs; they reach the object through the window's user
 * pointer and append to keys_, which takeKeys empties. GLFW's errors arrive through a separate
 * callback, which keeps the latest text for the exception messages.
 */
#include "tools/fractalume/preview/PreviewWindow.h"

#include "host/GlApi.h"  // GL before GLFW, which is told not to include it
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <string>
#include <utility>

#include "tools/fractalume/cli/CommandError.h"

namespace fractalume::tool {
namespace {

// Global because GLFW's error callback is handed no object in which the text could be stored.
std::string lastGlfwError;

void rememberError(int, const char* description) {
    lastGlfwError = description ? description : "unknown error";
}

// Indices count from 0: with two monitors, 0 and 1 pass, and 2 is refused with "the display has 2
// monitors (0 to 1)". GLFW owns the returned monitor, so it is not freed here.
GLFWmonitor* monitorAt(int index) {
    int count = 0;
    GLFWmonitor** monitors = glfwGetMonitors(&count);
    if (!monitors || count == 0)
        throw CommandError("the display reports no monitor to show the preview on");
    if (index < 0 || index >= count)
        throw usageError("--monitor " + std::to_string(index) + ": the display has " + std::to_string(count) +
                         (count == 1 ? " monitor (0)" : " monitors (0 to " + std::to_string(count - 1) + ")"));
    return monitors[index];
}

}  // namespace

PreviewWindow::PreviewWindow(const PreviewWindowOptions& options) : monitorIndex_(options.monitor.value_or(0)) {
    glfwSetErrorCallback(rememberError);
    if (!glfwInit())
        throw CommandError("cannot open the display for the preview window (" + lastGlfwError +
                           "); 'fractalume render' and 'fractalume sheet' need none");
    // A constructor that throws gets no destructor call, so from here on the catch block has to
    // undo glfwInit and the window itself.
    try {
        GLFWmonitor* monitor = monitorAt(monitorIndex_);
        glfwDefaultWindowHints();
        glfwWindowHint(GLFW_VISIBLE, options.visible ? GLFW_TRUE : GLFW_FALSE);
        if (options.profile == host::GlProfile::Core) {
            // As render's core context: 4.1 forward-compatible, or 3.2 where 4.1 is not to be had.
            glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
            glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
            // Tries the higher version first. Hints stay set after a failed attempt, so the
            // profile hints above hold for both tries and only the version changes.
            for (const auto& [major, minor] : {std::pair{4, 1}, std::pair{3, 2}}) {
                glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, major);
                glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, minor);
                window_ =
                    glfwCreateWindow(options.size.width, options.size.height, options.title.c_str(), nullptr, nullptr);
                if (window_)
                    break;
            }
        } else {
            window_ =
                glfwCreateWindow(options.size.width, options.size.height, options.title.c_str(), nullptr, nullptr);
        }
        if (!window_)
            throw CommandError("cannot make the preview window (" + lastGlfwError + ")" +
                               (options.profile == host::GlProfile::Core ? "; try --profile compat" : ""));
        int monitorX = 0, monitorY = 0;
        glfwGetMonitorPos(monitor, &monitorX, &monitorY);
        // Window positions count across the whole desktop: a monitor that starts at (1920, 0) gets
        // the window at (1960, 40). For a monitor at the origin the window system's own placement
        // stands.
        if (monitorX != 0 || monitorY != 0)
            glfwSetWindowPos(window_, monitorX + 40, monitorY + 40);
        // Set before the callbacks are installed, because they dereference this pointer without a
        // check.
        glfwSetWindowUserPointer(window_, this);
        glfwSetKeyCallback(window_, onKey);
        glfwSetCharCallback(window_, onCharacter);
        glfwMakeContextCurrent(window_);
        host::keepGlDriverMappedForLeakCheck();
        // The host's loader resolves its entry points for the context that is current.
        if (gladLoadGL(glfwGetProcAddress) == 0)
            throw CommandError("cannot resolve the OpenGL entry points");
        // Acts on the current context, so it must follow glfwMakeContextCurrent. With 1, a buffer
        // swap waits for the screen's refresh.
        glfwSwapInterval(1);
        // The window is still windowed here, so the toggle enters full screen and first saves the
        // position set above for the way back.
        if (options.fullScreen)
            toggleFullScreen();
    } catch (...) {
        if (window_)
            glfwDestroyWindow(window_);
        glfwTerminate();
        throw;
    }
}

PreviewWindow::~PreviewWindow() {
    glfwDestroyWindow(window_);
    glfwTerminate();
}

bool PreviewWindow::shouldClose() const {
    return glfwWindowShouldClose(window_);
}
void PreviewWindow::close() {
    glfwSetWindowShouldClose(window_, GLFW_TRUE);
}

// A timeout of zero or less handles what is pending and returns at once, for a loop that keeps
// drawing.
void PreviewWindow::processEvents(double timeoutSeconds) {
    if (timeoutSeconds > 0)
        glfwWaitEventsTimeout(timeoutSeconds);
    else
        glfwPollEvents();
}

std::vector<KeyPress> PreviewWindow::takeKeys() {
    std::vector<KeyPress> keys;
    // Swapping with an empty vector hands over the presses in order and clears the queue, so each
    // press is taken once.
    keys.swap(keys_);
    return keys;
}

// In pixels, which can differ from the window's size in screen coordinates on a high-density
// display.
FrameSize PreviewWindow::framebufferSize() const {
    FrameSize size;
    glfwGetFramebufferSize(window_, &size.width, &size.height);
    return size;
}

bool PreviewWindow::isFullScreen() const {
    return glfwGetWindowMonitor(window_) != nullptr;
}

void PreviewWindow::toggleFullScreen() {
    if (isFullScreen()) {
        glfwSetWindowMonitor(window_, nullptr, windowedX_, windowedY_, windowedWidth_, windowedHeight_, GLFW_DONT_CARE);
        return;
    }
    // Must be read before the switch below, after which GLFW would report the full-screen
    // geometry.
    glfwGetWindowPos(window_, &windowedX_, &windowedY_);
    glfwGetWindowSize(window_, &windowedWidth_, &windowedHeight_);
    GLFWmonitor* monitor = monitorAt(monitorIndex_);
    const GLFWvidmode* mode = glfwGetVideoMode(monitor);
    if (!mode)
        return;
    // Asking for the monitor's current size and refresh rate avoids a change of video mode.
    glfwSetWindowMonitor(window_, monitor, 0, 0, mode->width, mode->height, mode->refreshRate);
}

void PreviewWindow::swapBuffers() {
    glfwSwapBuffers(window_);
}

// Takes just the two keys that yield no printable character; the rest come through onCharacter,
// which follows the keyboard layout. Repeats and releases are ignored, so holding Tab queues it
// once.
void PreviewWindow::onKey(GLFWwindow* window, int key, int, int action, int) {
    if (action != GLFW_PRESS)
        return;
    auto* self = static_cast<PreviewWindow*>(glfwGetWindowUserPointer(window));
    if (key == GLFW_KEY_ESCAPE)
        self->keys_.push_back(KeyPress{0, SpecialKey::Escape});
    if (key == GLFW_KEY_TAB)
        self->keys_.push_back(KeyPress{0, SpecialKey::Tab});
}

void PreviewWindow::onCharacter(GLFWwindow* window, unsigned int codepoint) {
    // Printable ASCII, space to tilde, fits a char unchanged. Other code points, such as 0xE9, are
    // dropped, as the cast could not keep them apart.
    if (codepoint >= 0x20 && codepoint < 0x7f)
        static_cast<PreviewWindow*>(glfwGetWindowUserPointer(window))
            ->keys_.push_back(KeyPress{static_cast<char>(codepoint), SpecialKey::None});
}

}  // namespace fractalume::tool
