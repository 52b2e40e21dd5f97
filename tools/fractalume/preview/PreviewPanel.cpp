#include "tools/fractalume/preview/PreviewPanel.h"

#include <imgui.h>
#include <imgui_impl_glfw.h>
#include <imgui_impl_opengl3.h>

#include "tools/fractalume/cli/CommandError.h"

namespace fractalume::tool {
namespace {

// Layout of a parameter row: its name, then the slider, the reset button and the display text.
constexpr float kSliderLeft = 110.0f;
constexpr float kSliderWidth = 150.0f;
constexpr float kPanelLeft = 8.0f;
constexpr float kPanelTop = 8.0f;

}  // namespace

PreviewPanel::PreviewPanel(GLFWwindow* window, host::GlProfile profile) {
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
}

PreviewPanel::~PreviewPanel() {
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplGlfw_Shutdown();
    ImGui::DestroyContext();
}

bool PreviewPanel::wantsKeyboard() const {
    return visible_ && ImGui::GetIO().WantTextInput;
}

PanelRequests PreviewPanel::draw(const std::vector<Parameter>& parameters, const std::vector<float>& values,
                                 const std::vector<std::string>& displays, const PanelStatus& status) {
    PanelRequests requests;
    if (!visible_)
        return requests;
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplGlfw_NewFrame();
    ImGui::NewFrame();

    ImGui::SetNextWindowPos(ImVec2(kPanelLeft, kPanelTop), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowBgAlpha(0.85f);
    ImGui::Begin("Parameters", nullptr, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoCollapse);
    for (const Parameter& parameter : parameters) {
        const int index = static_cast<int>(parameter.index);
        ImGui::PushID(index);
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted(parameter.name.c_str());
        ImGui::SameLine(kSliderLeft);
        ImGui::SetNextItemWidth(kSliderWidth);
        float value = values[parameter.index];
        const float minimum = parameter.hasRange ? parameter.minimum : 0.0f;
        const float maximum = parameter.hasRange ? parameter.maximum : 1.0f;
        if (ImGui::SliderFloat("##value", &value, minimum, maximum, "%.3f"))
            requests.changedValues.emplace_back(parameter.index, value);
        ImGui::SameLine();
        if (ImGui::Button("reset"))
            requests.changedValues.emplace_back(parameter.index, parameter.defaultValue);
        ImGui::SameLine();
        ImGui::TextUnformatted(displays[parameter.index].c_str());
        ImGui::PopID();
    }
    ImGui::Separator();
    ImGui::Text("%.1f fps   plugin %.2f ms per frame", status.framesPerSecond, status.pluginMilliseconds);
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
    ImGui::End();

    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    return requests;
}

}  // namespace fractalume::tool
