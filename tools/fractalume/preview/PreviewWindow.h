// The preview's window and its GL context, made with GLFW: windowed or full screen on a chosen
// monitor, a compatibility or core profile, shown or (for tests and benchmarks) hidden. Key
// presses that are the preview's commands are queued for the frame loop to take.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/GlContext.h"
#include "tools/fractalume/cli/ArgumentValues.h"

struct GLFWwindow;

namespace fractalume::tool {

struct PreviewWindowOptions {
    std::string title;
    FrameSize size;
    host::GlProfile profile = host::GlProfile::Compatibility;
    bool visible = true;
    bool fullScreen = false;
    // Index in GLFW's monitor list, the primary first; nullopt: the primary.
    std::optional<int> monitor;
};

// A key a person pressed: a printable character, or one of these.
enum class SpecialKey { None, Escape, Tab };
struct KeyPress {
    char character = 0;
    SpecialKey special = SpecialKey::None;
};

class PreviewWindow {
public:
    // Throws CommandError when GLFW cannot open the display or make the window.
    explicit PreviewWindow(const PreviewWindowOptions& options);
    PreviewWindow(const PreviewWindow&) = delete;
    PreviewWindow& operator=(const PreviewWindow&) = delete;
    ~PreviewWindow();

    GLFWwindow* handle() const { return window_; }
    bool shouldClose() const;
    void close();

    // Handles what the window system sent; waits up to timeoutSeconds when there is nothing.
    void processEvents(double timeoutSeconds);
    std::vector<KeyPress> takeKeys();

    FrameSize framebufferSize() const;
    bool isFullScreen() const;
    void toggleFullScreen();
    void swapBuffers();

private:
    static void onKey(GLFWwindow* window, int key, int scancode, int action, int mods);
    static void onCharacter(GLFWwindow* window, unsigned int codepoint);

    GLFWwindow* window_ = nullptr;
    int monitorIndex_ = 0;
    // Where the window was before it went full screen.
    int windowedX_ = 0, windowedY_ = 0, windowedWidth_ = 0, windowedHeight_ = 0;
    std::vector<KeyPress> keys_;
};

}  // namespace fractalume::tool
