/*
 * Turns typed calls into plugMain requests for a single plugin instance, with create() obtaining
 * the handle that later requests carry. Arguments too large for an FFMixed are built as structs on
 * the stack and passed by address, so they are valid only until plugMain returns. A null handle_
 * means nothing is owned, which is the state that moves and release() leave behind.
 */
#include "host/PluginInstance.h"

#include <cstring>

#include "host/MixedValue.h"
#include "host/PluginDescription.h"

namespace fractalume::host {
namespace {

// Upper limit on the bytes read from a plugin's display text, which may fill the field without a
// terminating NUL.
constexpr size_t kDisplayTextLength = 16;

FFGLViewportStruct toFFGL(const PixelRect& rect) {
    return FFGLViewportStruct{static_cast<FFGLuint>(rect.x), static_cast<FFGLuint>(rect.y),
                              static_cast<FFGLuint>(rect.width), static_cast<FFGLuint>(rect.height)};
}

}  // namespace

Expected<PluginInstance> PluginInstance::create(const PluginLibrary& library, const PixelRect& viewport) {
    const FFGLViewportStruct ffglViewport = toFFGL(viewport);
    const FFMixed answer = library.callWithPointer(FF_INSTANTIATEGL, &ffglViewport);
    if (isFailedPointerAnswer(answer))
        return Error{"'" + library.path() + "' refused to make an instance"};
    // Only the function pointer is kept, not the PluginLibrary. The PluginLibrary object may
    // therefore be moved while instances live, but its code must stay mapped.
    return PluginInstance(library.plugMain(), answer.PointerValue);
}

PluginInstance::PluginInstance(PluginInstance&& other) noexcept : plugMain_(other.plugMain_), handle_(other.handle_) {
    // plugMain_ may stay set in the source, because release() looks only at the handle.
    other.handle_ = nullptr;
}

PluginInstance& PluginInstance::operator=(PluginInstance&& other) noexcept {
    if (this != &other) {
        // The instance held so far must be released before its handle is overwritten, or nothing
        // could deinstantiate it any more. Its answer is dropped here.
        release();
        plugMain_ = other.plugMain_;
        handle_ = other.handle_;
        other.handle_ = nullptr;
    }
    return *this;
}

PluginInstance::~PluginInstance() {
    release();
}

FFResult PluginInstance::release() {
    if (!handle_)
        return FF_SUCCESS;
    const FFInstanceID handle = handle_;
    // Cleared before the request goes out, so a second release(), or the destructor after an
    // explicit one, returns FF_SUCCESS without deinstantiating twice.
    handle_ = nullptr;
    return plugMain_(FF_DEINSTANTIATEGL, mixedFromUInt(0), handle).UIntValue;
}

// The handle is passed on unchecked: after release() or a move the plugin would receive a null
// instance.
FFMixed PluginInstance::call(FFUInt32 functionCode, FFMixed input) const {
    return plugMain_(functionCode, input, handle_);
}

FFResult PluginInstance::setParameter(FFUInt32 index, float value) {
    SetParameterStruct request{};
    request.ParameterNumber = index;
    // Two levels of packing: the float goes into the FFMixed inside the struct, and the struct
    // then travels by pointer.
    request.NewParameterValue = mixedFromFloat(value);
    return call(FF_SETPARAMETER, mixedFromPointer(&request)).UIntValue;
}

float PluginInstance::getParameter(FFUInt32 index) const {
    return floatFromMixed(call(FF_GETPARAMETER, mixedFromUInt(index)));
}

std::optional<std::string> PluginInstance::parameterDisplay(FFUInt32 index) const {
    const FFMixed answer = call(FF_GETPARAMETERDISPLAY, mixedFromUInt(index));
    if (isFailedPointerAnswer(answer))
        return std::nullopt;
    const auto* text = static_cast<const char*>(answer.PointerValue);
    // strnlen stops at the limit, so "0.50" followed by a NUL gives 4 characters, and 16 bytes
    // without a NUL give all 16. The copy leaves the result independent of the plugin's buffer.
    return std::string(text, strnlen(text, kDisplayTextLength));
}

FFResult PluginInstance::setTime(double seconds) {
    // The request carries the address of this by-value parameter, a double, because FFMixed has no
    // room for one on every platform.
    return call(FF_SETTIME, mixedFromPointer(&seconds)).UIntValue;
}

FFResult PluginInstance::setBeatInfo(float bpm, float barPhase) {
    const SetBeatinfoStruct beat{bpm, barPhase};
    return call(FF_SET_BEATINFO, mixedFromPointer(&beat)).UIntValue;
}

FFResult PluginInstance::setHostInfo(const char* name, const char* version) {
    const SetHostinfoStruct info{name, version};
    return call(FF_SET_HOSTINFO, mixedFromPointer(&info)).UIntValue;
}

FFResult PluginInstance::resize(const PixelRect& viewport) {
    const FFGLViewportStruct ffglViewport = toFFGL(viewport);
    return call(FF_RESIZE, mixedFromPointer(&ffglViewport)).UIntValue;
}

FFUInt32 PluginInstance::inputStatus(FFUInt32 channel) const {
    return call(FF_GETINPUTSTATUS, mixedFromUInt(channel)).UIntValue;
}

FFResult PluginInstance::processFrame(const std::vector<FrameInput>& inputs, GLuint hostFramebuffer,
                                      const PixelRect& viewport) {
    std::vector<FFGLTextureStruct> textures;
    textures.reserve(inputs.size());
    for (const auto& input : inputs) {
        FFGLTextureStruct texture{};
        texture.Width = static_cast<FFUInt32>(input.width);
        texture.Height = static_cast<FFUInt32>(input.height);
        // A 640-pixel-wide picture in a 1024-pixel-wide texture has Width 640 and HardwareWidth
        // 1024. With hardwareWidth left at 0, both are 640.
        texture.HardwareWidth = static_cast<FFUInt32>(input.hardwareWidth > 0 ? input.hardwareWidth : input.width);
        texture.HardwareHeight = static_cast<FFUInt32>(input.hardwareHeight > 0 ? input.hardwareHeight : input.height);
        texture.Handle = input.texture;
        textures.push_back(texture);
    }
    // Pointers are taken in a second pass, once textures has stopped growing, since a reallocation
    // would leave earlier ones dangling. Both vectors must outlive the call below.
    std::vector<FFGLTextureStruct*> texturePointers;
    for (auto& texture : textures)
        texturePointers.push_back(&texture);

    ProcessOpenGLStruct frame{};
    frame.numInputTextures = static_cast<FFUInt32>(texturePointers.size());
    frame.inputTextures = texturePointers.empty() ? nullptr : texturePointers.data();
    frame.HostFBO = hostFramebuffer;

    // Binding and viewport are set before the request so that the plugin starts from the host's
    // target. Neither is restored afterwards.
    glBindFramebuffer(GL_FRAMEBUFFER, hostFramebuffer);
    glViewport(viewport.x, viewport.y, viewport.width, viewport.height);
    return call(FF_PROCESSOPENGL, mixedFromPointer(&frame)).UIntValue;
}

FFResult PluginInstance::processFrame(GLuint inputTexture, int width, int height, GLuint hostFramebuffer,
                                      const PixelRect& viewport) {
    // The two zeros are the hardware sizes, so the texture counts as exactly as large as the
    // picture.
    return processFrame({FrameInput{inputTexture, width, height, 0, 0}}, hostFramebuffer, viewport);
}

FFResult PluginInstance::processFrame(const Texture& input, const Framebuffer& output) {
    return processFrame(input.name(), input.width(), input.height(), output.name(), output.rect());
}

}  // namespace fractalume::host
