// One instance of a plugin, made with FF_INSTANTIATEGL and released with FF_DEINSTANTIATEGL
// when the owner goes. Both need the GL context that the instance renders with to be current,
// and the library must stay loaded for as long as the instance lives.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/Expected.h"
#include "host/Framebuffer.h"
#include "host/GlApi.h"
#include "host/PixelRect.h"
#include "host/PluginLibrary.h"
#include "host/Texture.h"
#include "sdk/ffgl/FFGL.h"

namespace fractalume::host {

struct FrameInput {
    GLuint texture = 0;
    int width = 0;
    int height = 0;
    // Size of the allocated texture when it is larger than the picture; 0 means the same.
    int hardwareWidth = 0;
    int hardwareHeight = 0;
};

class PluginInstance {
public:
    // The viewport is the one the host would draw into, in GL window coordinates.
    static Expected<PluginInstance> create(const PluginLibrary& library, const PixelRect& viewport);

    PluginInstance(PluginInstance&& other) noexcept;
    PluginInstance& operator=(PluginInstance&& other) noexcept;
    PluginInstance(const PluginInstance&) = delete;
    PluginInstance& operator=(const PluginInstance&) = delete;
    ~PluginInstance();

    FFInstanceID handle() const { return handle_; }

    // Deinstantiates now and returns the plugin's answer; afterwards the owner holds nothing.
    FFResult release();

    FFResult setParameter(FFUInt32 index, float value);
    float getParameter(FFUInt32 index) const;
    // The display text, up to its first NUL or 16 bytes; nullopt when the plugin answers null.
    std::optional<std::string> parameterDisplay(FFUInt32 index) const;
    FFResult setTime(double seconds);
    FFResult setBeatInfo(float bpm, float barPhase);
    FFResult setHostInfo(const char* name, const char* version);
    FFResult resize(const PixelRect& viewport);
    FFUInt32 inputStatus(FFUInt32 channel) const;

    // Binds hostFramebuffer to GL_FRAMEBUFFER, sets the viewport and sends FF_PROCESSOPENGL with
    // these inputs, as a host does every frame. Returns the plugin's answer.
    FFResult processFrame(const std::vector<FrameInput>& inputs, GLuint hostFramebuffer, const PixelRect& viewport);
    FFResult processFrame(GLuint inputTexture, int width, int height, GLuint hostFramebuffer,
                          const PixelRect& viewport);
    // The whole of output is the viewport.
    FFResult processFrame(const Texture& input, const Framebuffer& output);

    // Any other request addressed to this instance.
    FFMixed call(FFUInt32 functionCode, FFMixed input) const;

private:
    PluginInstance(FFPlugMainFunc plugMain, FFInstanceID handle) : plugMain_(plugMain), handle_(handle) {}

    FFPlugMainFunc plugMain_ = nullptr;
    FFInstanceID handle_ = nullptr;
};

}  // namespace fractalume::host
