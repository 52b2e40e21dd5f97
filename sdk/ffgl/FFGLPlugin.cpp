#include "sdk/ffgl/FFGLPlugin.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {
// "%f" of a value of 1e8 or more (or -1e7 or less) needs 16 characters or more. Cutting it
// would show a number off by orders of magnitude, so such values are written in "%g" form,
// which always fits.
void formatDisplayValue(float value, char* out, size_t size) {
    char text[64];
    const int length = std::snprintf(text, sizeof(text), "%f", static_cast<double>(value));
    if (length < 0 || static_cast<size_t>(length) >= size) {
        std::snprintf(text, sizeof(text), "%g", static_cast<double>(value));
    }
    std::memset(out, 0, size);
    // At most size - 1 bytes over a zeroed buffer: the terminator is the memset's.
    std::memcpy(out, text, std::min(std::strlen(text), size - 1));  // NOLINT(bugprone-not-null-terminated-result)
}
}  // namespace

CFFGLPlugin::CFFGLPlugin(bool supportTopLeftTextureOrientation)
    : currentViewport(),
      hostTime(0.0),
      hostBpm(0.0f),
      hostBarPhase(0.0f),
      hostSampleRate(0),
      supportTopLeftTextureOrientation(supportTopLeftTextureOrientation),
      parameterDisplayBuffer() {}

CFFGLPlugin::~CFFGLPlugin() = default;

FFResult CFFGLPlugin::InitGL(const FFGLViewportStruct* viewport) {
    if (viewport != nullptr) {
        currentViewport = *viewport;
    }
    return FF_SUCCESS;
}

FFResult CFFGLPlugin::DeInitGL() {
    return FF_SUCCESS;
}

char* CFFGLPlugin::GetParameterDisplay(FFUInt32 index) {
    if (!HasParam(index)) {
        return nullptr;
    }
    if (GetParamType(index) == FF_TYPE_TEXT) {
        return GetTextParameter(index);
    }
    formatDisplayValue(GetFloatParameter(index), parameterDisplayBuffer, sizeof(parameterDisplayBuffer));
    return parameterDisplayBuffer;
}

FFResult CFFGLPlugin::SetFloatParameter(FFUInt32 /*index*/, float /*value*/) {
    return FF_FAIL;
}

FFResult CFFGLPlugin::SetTextParameter(FFUInt32 /*index*/, const char* /*text*/) {
    return FF_FAIL;
}

float CFFGLPlugin::GetFloatParameter(FFUInt32 /*index*/) {
    return 0.0f;
}

char* CFFGLPlugin::GetTextParameter(FFUInt32 /*index*/) {
    return nullptr;
}

FFResult CFFGLPlugin::ProcessOpenGL(ProcessOpenGLStruct* /*frame*/) {
    return FF_FAIL;
}

FFResult CFFGLPlugin::SetTime(double time) {
    hostTime = time;
    return FF_SUCCESS;
}

void CFFGLPlugin::SetBeatInfo(float bpm, float barPhase) {
    hostBpm = bpm;
    hostBarPhase = barPhase;
}

void CFFGLPlugin::SetHostInfo(const char* name, const char* version) {
    hostName = name != nullptr ? name : "";
    hostVersion = version != nullptr ? version : "";
}

void CFFGLPlugin::SetSampleRate(FFUInt32 sampleRate) {
    hostSampleRate = sampleRate;
}

FFResult CFFGLPlugin::GetInputStatus(FFUInt32 channel) {
    return channel < GetMaxInputs() ? FFResult{FF_INPUT_INUSE} : FFResult{FF_FAIL};
}

const char* CFFGLPlugin::GetShortName() {
    return nullptr;
}

FFResult CFFGLPlugin::Connect() {
    return FF_SUCCESS;
}

FFResult CFFGLPlugin::Disconnect() {
    return FF_SUCCESS;
}

FFResult CFFGLPlugin::Resize(const FFGLViewportStruct* viewport) {
    if (viewport != nullptr) {
        currentViewport = *viewport;
    }
    return FF_SUCCESS;
}
