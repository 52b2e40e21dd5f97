// One `fractalume preview` window on an X server of its own, driven as a person drives it:
// keys and mouse drags through xdotool, screenshots through ImageMagick's import, and the
// stills and presets the window saves read back from its working folder.
#pragma once

#include <sys/types.h>

#include <chrono>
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
    // screen or the keyboard.
    PreviewSession();
    ~PreviewSession();
    PreviewSession(const PreviewSession&) = delete;
    PreviewSession& operator=(const PreviewSession&) = delete;

    // Starts `fractalume preview ARGUMENTS` in the working folder; extraEnvironment entries are
    // NAME=VALUE, or NAME= to remove NAME.
    void start(const std::vector<std::string>& arguments, const std::vector<std::string>& extraEnvironment = {});
    // Waits until the window says it is showing frames; false when the command ended first.
    bool waitUntilShowing();
    // Waits for the command to end and returns its exit status (-1 when it had to be killed).
    int waitForExit(std::chrono::seconds limit = std::chrono::seconds(20));

    // The key as xdotool names it ("space", "period", "s", "Tab", "Escape").
    void press(const std::string& key);
    // A left-button drag from (x0, y) to (x1, y), window coordinates.
    void drag(int x0, int y, int x1);
    void resizeWindow(int width, int height);
    host::Image screenshot();

    // SIGINT, as Ctrl-C in a terminal.
    void interrupt();
    // Presses `s` and waits for the still.
    SavedStill saveStill();
    // Presses `p` and waits for the preset; returns its path.
    std::string savePreset();

    // Windows on this session's screen whose title names the preview.
    int previewWindowCount();

    const ScratchFolder& folder() const { return folder_; }
    // The command's process id while it runs.
    pid_t pid() const { return pid_; }
    std::string output() const;
    std::string errors() const;

private:
    std::string xdotool(const std::vector<std::string>& arguments);
    std::string waitForOutputLine(const std::string& prefix, std::size_t after);
    std::string windowId();

    ScratchFolder folder_;
    std::optional<host::PrivateXServer> server_;
    pid_t pid_ = -1;
    std::string windowId_;
};

}  // namespace fractalume::preview_tests
