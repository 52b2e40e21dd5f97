/*
 * Creates a plugin instance, gives it a preset's values and then drives it one frame per call.
 * Instantiation happens with the requested program path in force, and create hands out a renderer
 * only after the preset has been accepted. The texture and frame records are filled once in the
 * constructor, so renderFrame just passes their address and stores the result for the caller to
 * inspect later.
 */
#include "bench/PluginRenderer.h"

#include "host/MixedValue.h"
#include "tests/support/ScopedEnvironment.h"

namespace fractalume::bench {

const char* programRequestName(ProgramRequest path) {
    switch (path) {
    case ProgramRequest::Single:
        return "single";
    case ProgramRequest::Specialised:
        return "specialised";
    case ProgramRequest::Chosen:
        // Chosen leaves the switch and shares the final return, so the function also yields a name
        // for a value outside the enumeration.
        break;
    }
    return "chosen";
}

host::Expected<host::PluginInstance> instantiateWithPrograms(const host::PluginHost& plugin,
                                                             const host::PixelRect& viewport, ProgramRequest path) {
    if (path == ProgramRequest::Chosen)
        return plugin.instantiate(viewport);
    // This has to be a named object: it lives until instantiate has returned, whereas an unnamed
    // temporary would be gone before the call.
    const test_support::ScopedProgramPath programs(programRequestName(path));
    return plugin.instantiate(viewport);
}

host::Expected<std::unique_ptr<PluginRenderer>> PluginRenderer::create(const host::PluginHost& plugin,
                                                                       const FrameScene& scene,
                                                                       const ParameterPreset& preset,
                                                                       ProgramRequest path) {
    const FrameSize size = scene.size();
    host::Expected<host::PluginInstance> instance =
        instantiateWithPrograms(plugin, host::PixelRect{0, 0, size.width, size.height}, path);
    if (!instance)
        return host::Error{instance.error()};
    std::unique_ptr<PluginRenderer> renderer(new PluginRenderer(std::move(*instance), plugin.parameters(), scene));
    if (!renderer->applyPreset(preset))
        return host::Error{"the plugin refused the values of preset " + preset.name};
    return renderer;
}

bool PluginRenderer::applyPreset(const ParameterPreset& preset) {
    // Counts settings that found a parameter. The bars preset has six, so one misspelt name leaves
    // the count at 5 and the result false. By then the values that did match are already set; a
    // refused value instead stops the loop with the earlier parameters changed.
    size_t named = 0;
    for (const host::ParameterInfo& parameter : parameters_) {
        float value = parameter.defaultValue;
        for (const auto& [name, setting] : preset.settings) {
            if (name == parameter.name) {
                value = setting;
                ++named;
            }
        }
        if (instance_.setParameter(parameter.index, value) != FF_SUCCESS)
            return false;
    }
    return named == preset.settings.size();
}

PluginRenderer::PluginRenderer(host::PluginInstance instance, std::vector<host::ParameterInfo> parameters,
                               const FrameScene& scene)
    : instance_(std::move(instance)), parameters_(std::move(parameters)) {
    const FrameSize size = scene.size();
    // Hardware size equals picture size because the scene's texture has no padding around the
    // image.
    inputRecord_.Width = inputRecord_.HardwareWidth = static_cast<FFUInt32>(size.width);
    inputRecord_.Height = inputRecord_.HardwareHeight = static_cast<FFUInt32>(size.height);
    inputRecord_.Handle = scene.inputTexture();
    frameRecord_.numInputTextures = 1;
    // The record points at members of this same object, so a renderer must not be copied or moved.
    // create keeps it on the heap, where its address is stable.
    frameRecord_.inputTextures = inputList_;
    frameRecord_.HostFBO = scene.hostFramebuffer();
}

void PluginRenderer::renderFrame() {
    // The result is stored, not acted on, which keeps error handling out of the timed call.
    lastResult_ = instance_.call(FF_PROCESSOPENGL, host::mixedFromPointer(&frameRecord_)).UIntValue;
}

}  // namespace fractalume::bench
