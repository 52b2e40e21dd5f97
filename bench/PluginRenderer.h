// The effect under test: one instance of the plugin with a preset applied, fed the scene's
// input. Each frame is a single plugMain(FF_PROCESSOPENGL) call with a record built once, so
// a measurement around renderFrame sees the plugin's work and nothing of the host's.
#pragma once

#include "bench/FrameScene.h"
#include "bench/ParameterPresets.h"
#include "host/Expected.h"
#include "host/PluginHost.h"

namespace fractalume::bench {

// Which effect programs the instance draws with. Chosen by the plugin from the renderer unless
// forced through its FRACTALUME_TEST_PROGRAMS test aid, which the plugin reads at instantiation.
enum class ProgramRequest { Chosen, Single, Specialised };

const char* programRequestName(ProgramRequest path);

host::Expected<host::PluginInstance> instantiateWithPrograms(const host::PluginHost& plugin,
                                                             const host::PixelRect& viewport, ProgramRequest path);

class PluginRenderer final : public FrameRenderer {
public:
    // Needs the scene's context current.
    static host::Expected<std::unique_ptr<PluginRenderer>> create(const host::PluginHost& plugin,
                                                                  const FrameScene& scene,
                                                                  const ParameterPreset& preset,
                                                                  ProgramRequest path = ProgramRequest::Chosen);

    void renderFrame() override;
    // Sets every parameter through FF_SETPARAMETER, as a host does between frames: the preset's
    // value where it names the parameter, the declared default elsewhere. False when the plugin
    // refuses a value or the preset names a parameter the plugin does not have.
    bool applyPreset(const ParameterPreset& preset);
    FFResult lastResult() const { return lastResult_; }

private:
    PluginRenderer(host::PluginInstance instance, std::vector<host::ParameterInfo> parameters, const FrameScene& scene);

    host::PluginInstance instance_;
    std::vector<host::ParameterInfo> parameters_;
    FFGLTextureStruct inputRecord_{};
    FFGLTextureStruct* inputList_[1] = {&inputRecord_};
    ProcessOpenGLStruct frameRecord_{};
    FFResult lastResult_ = FF_SUCCESS;
};

}  // namespace fractalume::bench
