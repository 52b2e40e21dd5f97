#include "tools/fractalume/preview/PreviewPanel.h"

#include <imgui.h>
#include <imgui_impl_glfw.h>
#include <imgui_impl_opengl3.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "tools/fractalume/cli/CommandError.h"

namespace fractalume::tool {
namespace {

// Layout of a parameter row: its name, then the slider, the reset button and the display text.
constexpr float kSliderLeft = 110.0f;
constexpr float kSliderWidth = 150.0f;
constexpr float kPanelLeft = 8.0f;
constexpr float kPanelTop = 8.0f;

// Dear ImGui 1.86 looks at which keys are down once a frame, so a key pressed and let go between
// two frames (a quick tap while a frame is slow, or a scripted one) would never reach it: Escape
// or Enter would not end the editing of a field, Ctrl+A would be an "a". Keys pressed since the
// last frame are held down for the next one. The library takes the modifiers and the keys as one
// state for the whole frame (a field checks that they agree), so keys held over are let go only
// before the next frame starts, never within one.
constexpr int kKeyCount = IM_ARRAYSIZE(ImGuiIO::KeysDown);
bool keysReallyDown[kKeyCount] = {};
std::vector<int> keysPressedSinceFrame;

void notePanelKey(GLFWwindow* window, int key, int scancode, int action, int mods) {
    ImGui_ImplGlfw_KeyCallback(window, key, scancode, action, mods);
    if (key < 0 || key >= kKeyCount)
        return;
    if (action == GLFW_PRESS) {
        keysReallyDown[key] = true;
        keysPressedSinceFrame.push_back(key);
    } else if (action == GLFW_RELEASE) {
        keysReallyDown[key] = false;
    }
}

// The modifiers as the panel library's key handler sets them, from the keys down.
void updateModifiers(ImGuiIO& io) {
    io.KeyCtrl = io.KeysDown[GLFW_KEY_LEFT_CONTROL] || io.KeysDown[GLFW_KEY_RIGHT_CONTROL];
    io.KeyShift = io.KeysDown[GLFW_KEY_LEFT_SHIFT] || io.KeysDown[GLFW_KEY_RIGHT_SHIFT];
    io.KeyAlt = io.KeysDown[GLFW_KEY_LEFT_ALT] || io.KeysDown[GLFW_KEY_RIGHT_ALT];
    io.KeySuper = io.KeysDown[GLFW_KEY_LEFT_SUPER] || io.KeysDown[GLFW_KEY_RIGHT_SUPER];
}

// Starts the panel's frame with the keys down as they are, and every key pressed since the last
// frame as down too (a Ctrl held for a click or a key within the frame included); the keys held
// over for the last frame are up again unless they still are down.
void newFrameWithKeyTaps() {
    ImGuiIO& io = ImGui::GetIO();
    std::copy(std::begin(keysReallyDown), std::end(keysReallyDown), std::begin(io.KeysDown));
    for (const int key : keysPressedSinceFrame)
        io.KeysDown[key] = true;
    keysPressedSinceFrame.clear();
    updateModifiers(io);
    ImGui::NewFrame();
}

}  // namespace

PreviewPanel::PreviewPanel(GLFWwindow* window, host::GlProfile profile)
    : home_{kPanelLeft, kPanelTop}, shownAt_{kPanelLeft, kPanelTop} {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;
    ImGui::StyleColorsDark();
    ImGui::GetStyle().Alpha = 1.0f;
    if (!ImGui_ImplGlfw_InitForOpenGL(window, true) ||
        !ImGui_ImplOpenGL3_Init(profile == host::GlProfile::Core ? "#version 150" : "#version 130")) {
        ImGui::DestroyContext();
        throw CommandError("cannot set up the preview's panel on this OpenGL");
    }
    // Tab is the preview's own key for hiding the panel. Left to the panel, it would also move
    // the keyboard into the next slider as a text field, and every later key would be typed
    // there. A slider still takes typed values on a Ctrl-click or a double-click.
    static_assert(IMGUI_VERSION_NUM < 18700, "Dear ImGui 1.87 replaced io.KeyMap: keep Tab from the panel anew");
    ImGui::GetIO().KeyMap[ImGuiKey_Tab] = -1;
    // On top of the panel library's own key handler, which it restores at shutdown.
    glfwSetKeyCallback(window, notePanelKey);
}

PreviewPanel::~PreviewPanel() {
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplGlfw_Shutdown();
    ImGui::DestroyContext();
}

bool PreviewPanel::wantsKeyboard() const {
    return visible_ && ImGui::GetIO().WantTextInput;
}

void PreviewPanel::keepInsideWindow(float windowWidth, float windowHeight) {
    const ImVec2 position = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
    // Dragged by the person since the last frame: that is where the panel belongs from now on.
    // (Moved otherwise, it was the panel library keeping it in a window that shrank.)
    if ((position.x != shownAt_.x || position.y != shownAt_.y) && ImGui::IsMouseDown(ImGuiMouseButton_Left))
        home_ = Point{position.x, position.y};
    // As near its place as the window allows, the title bar first when the panel is the larger.
    const ImVec2 inside(std::max(0.0f, std::min(home_.x, windowWidth - size.x)),
                        std::max(0.0f, std::min(home_.y, windowHeight - size.y)));
    if (inside.x != position.x || inside.y != position.y)
        ImGui::SetWindowPos(inside);
    shownAt_ = Point{inside.x, inside.y};
}

PanelRequests PreviewPanel::draw(const std::vector<Parameter>& parameters, const std::vector<float>& values,
                                 const std::vector<std::string>& displays, const PanelStatus& status) {
    PanelRequests requests;
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplGlfw_NewFrame();
    newFrameWithKeyTaps();
    // A hidden panel still takes its frames, empty: the keys typed meanwhile are dropped instead
    // of reaching a field when it shows again, and a field being edited when it was hidden ends.
    if (!visible_) {
        ImGui::EndFrame();
        return requests;
    }

    // Never larger than the window: what does not fit scrolls.
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    ImGui::SetNextWindowSizeConstraints(ImVec2(0, 0), ImVec2(std::max(1.0f, display.x), std::max(1.0f, display.y)));
    ImGui::SetNextWindowPos(ImVec2(home_.x, home_.y), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowBgAlpha(0.85f);
    ImGui::Begin(
        "Parameters", nullptr,
        ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_HorizontalScrollbar);
    keepInsideWindow(display.x, display.y);
    for (const Parameter& parameter : parameters) {
        // A text or file parameter has no slider: its value is not a number.
        if (!takesNumber(parameter))
            continue;
        const int index = static_cast<int>(parameter.index);
        ImGui::PushID(index);
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted(parameter.displayName.c_str());
        ImGui::SameLine(kSliderLeft);
        ImGui::SetNextItemWidth(kSliderWidth);
        float value = values[parameter.index];
        const float minimum = parameter.minimum();
        const float maximum = parameter.maximum();
        const float before = value;
        if (ImGui::SliderFloat("##value", &value, minimum, maximum, "%.3f"))
            requests.changedValues.emplace_back(parameter.index, value);
        // The panel library opens a slider's text field on a Ctrl-click; a double-click opens it
        // too, as on its drag fields, with the value the first of the two clicks moved put back.
        if (ImGui::IsItemHovered() && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) {
            if (pressedIndex_ == index)
                requests.changedValues.emplace_back(parameter.index, valueBeforePress_);
            ImGui::SetKeyboardFocusHere(-1);
        } else if (ImGui::IsItemActivated()) {
            pressedIndex_ = index;
            valueBeforePress_ = before;
        }
        ImGui::SameLine();
        if (ImGui::Button("reset"))
            requests.changedValues.emplace_back(parameter.index, parameter.defaultValue);
        ImGui::SameLine();
        ImGui::TextUnformatted(displays[parameter.index].c_str());
        ImGui::PopID();
    }
    ImGui::Separator();
    if (status.paused)
        ImGui::Text("paused   plugin %.2f ms per frame", status.pluginMilliseconds);
    else
        ImGui::Text("%.1f fps   plugin %.2f ms per frame", status.effectFramesPerSecond, status.pluginMilliseconds);
    ImGui::Text("input: %s, %dx%d%s", status.inputName.c_str(), status.inputSize.width, status.inputSize.height,
                status.inputWaiting ? "  (waiting for frames)" : "");
    ImGui::Text("output: %dx%d, frame %d%s", status.renderSize.width, status.renderSize.height, status.frame,
                status.paused ? "  (paused)" : "");
    if (ImGui::Button(status.paused ? "Play" : "Pause"))
        requests.togglePause = true;
    ImGui::SameLine();
    if (ImGui::Button("Step"))
        requests.step = true;
    ImGui::TextDisabled("space pause  . step  s save still  p save preset");
    ImGui::TextDisabled("r restart  f full screen  Tab panel  Esc quit");
    ImGui::TextDisabled("Ctrl-click or double-click a slider to type");
    ImGui::End();

    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    return requests;
}

}  // namespace fractalume::tool
