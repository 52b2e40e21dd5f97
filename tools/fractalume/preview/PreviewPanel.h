// The preview's control panel, drawn with Dear ImGui over the picture: a slider per parameter
// (range and default as the plugin reports them, its own display text beside, a reset to the
// default), the frame rate and the plugin's time per frame, the input, pause and single step.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "sdk/ffgl/FFGL.h"
#include "tools/fractalume/cli/ArgumentValues.h"
#include "tools/fractalume/effect/EffectPlugin.h"
#include "tools/fractalume/preview/PreviewWindow.h"

namespace fractalume::tool {

struct PanelStatus {
    double effectFramesPerSecond = 0;  // frames the effect processed, per second
    double pluginMilliseconds = 0;     // the FF_PROCESSOPENGL call
    std::string inputName;
    FrameSize inputSize;
    bool inputWaiting = false;
    FrameSize renderSize;
    int frame = 0;
    bool paused = false;
};

// What the person did in the panel this frame.
struct PanelRequests {
    std::vector<std::pair<FFUInt32, float>> changedValues;
    bool togglePause = false;
    bool step = false;
};

class PreviewPanel {
public:
    // Needs the window's context current. Keeps no layout file.
    PreviewPanel(GLFWwindow* window, host::GlProfile profile);
    PreviewPanel(const PreviewPanel&) = delete;
    PreviewPanel& operator=(const PreviewPanel&) = delete;
    ~PreviewPanel();

    bool visible() const { return visible_; }
    void toggleVisible() { visible_ = !visible_; }
    // True while a text field of the panel has the keyboard, so keys are not commands.
    bool wantsKeyboard() const;

    // Builds the panel and draws it into the bound framebuffer. values[i] is parameter i's
    // current value, displays[i] the plugin's text for it.
    PanelRequests draw(const std::vector<Parameter>& parameters, const std::vector<float>& values,
                       const std::vector<std::string>& displays, const PanelStatus& status);

private:
    struct Point {
        float x = 0, y = 0;
    };
    // Moves the panel being built as near its place as the window of this size allows.
    void keepInsideWindow(float windowWidth, float windowHeight);

    bool visible_ = true;
    // Where the panel belongs (the last place the person moved it to) and where it was shown.
    Point home_;
    Point shownAt_;
    // The slider last pressed and its value before the press, for a double-click to put back.
    int pressedIndex_ = -1;
    float valueBeforePress_ = 0;
};

}  // namespace fractalume::tool
