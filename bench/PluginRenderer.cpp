#include "PluginRenderer.h"

#include "MixedValue.h"

namespace fractalume::bench {

host::Expected<std::unique_ptr<PluginRenderer>> PluginRenderer::create(const host::PluginHost& plugin,
                                                                       const FrameScene& scene,
                                                                       const ParameterPreset& preset) {
    const FrameSize size = scene.size();
    host::Expected<host::PluginInstance> instance = plugin.instantiate(host::PixelRect{0, 0, size.width, size.height});
    if (!instance)
        return host::Error{instance.error()};
    std::unique_ptr<PluginRenderer> renderer(new PluginRenderer(std::move(*instance), scene));
    if (!renderer->applyPreset(preset))
        return host::Error{"the plugin refused the values of preset " + preset.name};
    return renderer;
}

bool PluginRenderer::applyPreset(const ParameterPreset& preset) {
    for (FFUInt32 index = 0; index < preset.values.size(); ++index) {
        if (instance_.setParameter(index, preset.values[index]) != FF_SUCCESS)
            return false;
    }
    return true;
}

PluginRenderer::PluginRenderer(host::PluginInstance instance, const FrameScene& scene)
    : instance_(std::move(instance)) {
    const FrameSize size = scene.size();
    inputRecord_.Width = inputRecord_.HardwareWidth = static_cast<FFUInt32>(size.width);
    inputRecord_.Height = inputRecord_.HardwareHeight = static_cast<FFUInt32>(size.height);
    inputRecord_.Handle = scene.inputTexture();
    frameRecord_.numInputTextures = 1;
    frameRecord_.inputTextures = inputList_;
    frameRecord_.HostFBO = scene.hostFramebuffer();
}

void PluginRenderer::renderFrame() {
    lastResult_ = instance_.call(FF_PROCESSOPENGL, host::mixedFromPointer(&frameRecord_)).UIntValue;
}

}  // namespace fractalume::bench
