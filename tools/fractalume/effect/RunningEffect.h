// The host's side of every frame, shared by render, sheet and preview: one instance of the plugin
// at the frame size, the input texture, and the calls a frame takes (the time, then
// FF_PROCESSOPENGL into the host's framebuffer). Frames are counted per instance and the time
// sent is frame / fps, so the plugin sees the same sequence whichever command drives it; every
// value sent goes through setParameter, which refuses what the plugin refuses. Needs the GL
// context current for its whole life.
#pragma once

#include <optional>
#include <vector>

#include "host/Texture.h"
#include "tools/fractalume/cli/ArgumentValues.h"
#include "tools/fractalume/cli/FitMode.h"
#include "tools/fractalume/effect/EffectPlugin.h"
#include "tools/fractalume/effect/InputFit.h"
#include "tools/fractalume/frames/FramePixels.h"

namespace fractalume::tool {

// The rate of the effect's clock when the input gives none (a still, the test card) and for the
// preview and the sheet, so that every command sends the same times.
constexpr double kEffectFramesPerSecond = 30.0;

// The input texture, replaced when a frame of another size arrives.
class InputTexture {
public:
    void upload(const FramePixels& frame);
    bool empty() const { return !texture_; }
    const host::Texture& texture() const { return *texture_; }
    // Counts the uploads, so that what is made from the texture knows when it is out of date.
    unsigned long uploads() const { return uploads_; }

private:
    std::optional<host::Texture> texture_;
    unsigned long uploads_ = 0;
};

class RunningEffect {
public:
    // Throws CommandError when the plugin cannot be instantiated. An input picture of another shape
    // than the frame is fitted into it as fit says.
    RunningEffect(const EffectPlugin& plugin, FrameSize size, double framesPerSecond, FitMode fit = kDefaultFitMode);

    // Throws CommandError naming the parameter when the plugin refuses the value.
    void setParameter(FFUInt32 index, float value);
    void uploadInput(const FramePixels& frame) { input_.upload(frame); }
    const InputTexture& input() const { return input_; }

    // Renders the next frame into framebuffer, whose viewport is the whole frame size. Throws
    // CommandError when the plugin fails the frame.
    void renderFrame(GLuint framebuffer);

    // A host's resize: the instance is told and the next frame is drawn at the new size.
    void resize(FrameSize size);
    // A new instance in place of the old, sent these values (index order); counting starts again.
    void restart(const std::vector<float>& values);

    host::PluginInstance& instance() { return instance_; }
    FrameSize size() const { return size_; }
    int framesRendered() const { return frames_; }
    // Wall time of the last FF_PROCESSOPENGL call.
    double lastProcessSeconds() const { return lastProcessSeconds_; }

private:
    const EffectPlugin& plugin_;
    FrameSize size_;
    double framesPerSecond_;
    host::PluginInstance instance_;
    InputTexture input_;
    InputFit fit_;
    unsigned long fittedUpload_ = 0;
    int frames_ = 0;
    double lastProcessSeconds_ = 0.0;
};

}  // namespace fractalume::tool
