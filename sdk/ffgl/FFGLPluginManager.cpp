/*
 * Keeps the declared parameters in a vector indexed by parameter number. The setters reach their
 * entry through slotFor, which grows the list on demand, and the getters check the index and fall
 * back to a fixed answer when it is not held.
 */
#include "sdk/ffgl/FFGLPluginManager.h"

#include <algorithm>

CFFGLPluginManager::CFFGLPluginManager() = default;
CFFGLPluginManager::~CFFGLPluginManager() = default;

const char* CFFGLPluginManager::GetParamName(FFUInt32 index) const {
    return HasParam(index) ? params[index].name : nullptr;
}

FFUInt32 CFFGLPluginManager::GetParamType(FFUInt32 index) const {
    return HasParam(index) ? params[index].type : FF_FAIL;
}

float CFFGLPluginManager::GetParamDefaultFloat(FFUInt32 index) const {
    return HasParam(index) ? params[index].defaultValue : 0.0f;
}

const char* CFFGLPluginManager::GetParamDefaultText(FFUInt32 index) const {
    return HasParam(index) ? params[index].defaultText : nullptr;
}

// Answers 0 to 1 even for an index the list does not hold, so a caller that must refuse those
// checks HasParam first.
RangeStruct CFFGLPluginManager::GetParamRange(FFUInt32 /*index*/) const {
    return RangeStruct{0.0f, 1.0f};
}

// Index 3 on an empty list makes four entries, 0 to 2 with ParamInfo's defaults. Growth may move
// the entries, so the reference holds only until the next one.
CFFGLPluginManager::ParamInfo& CFFGLPluginManager::slotFor(FFUInt32 index) {
    if (index >= params.size()) {
        params.resize(static_cast<size_t>(index) + 1);
    }
    return params[index];
}

void CFFGLPluginManager::SetParamInfo(FFUInt32 index, const char* name, FFUInt32 type, float defaultValue) {
    ParamInfo& param = slotFor(index);
    param.name = name != nullptr ? name : "";
    param.type = type;
    param.defaultValue = type == FF_TYPE_STANDARD ? std::clamp(defaultValue, 0.0f, 1.0f) : defaultValue;
    param.defaultText = "";
}

void CFFGLPluginManager::SetParamInfo(FFUInt32 index, const char* name, FFUInt32 type, const char* defaultText) {
    ParamInfo& param = slotFor(index);
    param.name = name != nullptr ? name : "";
    param.type = type;
    param.defaultValue = 0.0f;
    param.defaultText = defaultText != nullptr ? defaultText : "";
}
