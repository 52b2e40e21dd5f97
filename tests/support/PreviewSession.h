// One `fractalume preview` window on an X server of its own, driven as a person drives it:
// keys and mouse drags through xdotool, screenshots through ImageMagick's import, and the
// stills and presets the window saves read back from its working folder.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/Image.h"
#include "host/PrivateXServer.h"
#include "tests/support/ToolTestSupport.h"

namespace fractalume::preview_tests {

using tool_tests::ScratchFolder;

// A still the window saved: its file and the number of frames the effect had rendered.
struct SavedStill {
    std::string path;
    int frame = -1;
};

class PreviewSession {
public:
    // A private X server for this session alone, so sessions run side by side never share a
    // screen or the keyboard; screen is Xvfb's WIDTHxHEIGHTxDEPTH.
    explicit PreviewSession(const std::string& screen = "1280x1024x24");
    ~PreviewSession();
    PreviewSession(const PreviewSession&) = delete;
    PreviewSession& operator=(const PreviewSession&) = delete;

    // Starts `fractalume preview ARGUMENTS` in workingFolder (empty: the session's folder);
    // extraEnvironment entries are NAME=VALUE, or NAME= to remove NAME.
    void start(const std::vector<std::string>& arguments, const std::vector<std::string>& extraEnvironment = {},
               const std::string& workingFolder = "");
    // Waits until the window says it is showing frames; false when the command ended first.
    bool waitUntilShowing();
    // Waits for the command to end and returns its exit status (-1 when it had to be killed).
    int waitForExit(std::chrono::seconds limit = std::chrono::seconds(20));

    // The key as xdotool names it ("space", "period", "s", "Tab", "Escape").
    void press(const std::string& key);
    // The key pressed times times in quick succession.
    void pressRepeatedly(const std::string& key, int times);
    // The keys pressed in turn ("ctrl+a", "shift+Left") while the command is stopped, so that the
    // window takes every press and release in one frame, as it does while a frame is slow.
    void pressWithinOneFrame(const std::vector<std::string>& keys);
    // Text typed character by character.
    void type(const std::string& text);
    // A left-button drag from (x0, y) to (x1, y), window coordinates.
    void drag(int x0, int y, int x1);
    // Left-button clicks at (x, y): a Ctrl-click, a double-click.
    void ctrlClick(int x, int y);
    void doubleClick(int x, int y);
    // The pointer moved to (x, y), window coordinates, without a click.
    void moveMouse(int x, int y);
    // The mouse wheel turned towards the person (down the page) clicks times at (x, y).
    void scrollDown(int x, int y, int clicks);
    void resizeWindow(int width, int height);
    host::Image screenshot();
    // A screenshot once the window has stopped changing (two in a row alike), as after a pause
    // has taken effect; the last one taken when it keeps changing.
    host::Image settledScreenshot();
    // The first screenshot for which ready holds, taken again while the window catches up with a
    // resize or a key (a loaded machine may take a while); the last one when none did.
    host::Image screenshotWhen(const std::function<bool(const host::Image&)>& ready);

    // SIGINT, as Ctrl-C in a terminal.
    void interrupt();
    // Presses `s` and waits for the still.
    SavedStill saveStill();
    // Presses `p` and waits for the preset; returns its path.
    std::string savePreset();
    // Waits for a line of the command's standard output or error that starts with prefix and
    // appears after the first `after` characters; empty when none came.
    std::string waitForOutputLine(const std::string& prefix, std::size_t after);
    std::string waitForErrorLine(const std::string& prefix, std::size_t after);

    // Windows on this session's screen whose title names the preview.
    int previewWindowCount();

    const ScratchFolder& folder() const { return folder_; }
    // The command's process id while it runs.
    pid_t pid() const { return pid_; }
    std::string output() const;
    std::string errors() const;

    // The command's virtual memory size (VmSize), in bytes; 0 when it is not running.
    long long virtualMemoryBytes() const;

private:
    std::string xdotool(const std::vector<std::string>& arguments);
    std::string waitForLine(const std::string& file, const std::string& prefix, std::size_t after);
    std::string windowId();

    ScratchFolder folder_;
    std::optional<host::PrivateXServer> server_;
    pid_t pid_ = -1;
    std::string windowId_;
};

}  // namespace fractalume::preview_tests
