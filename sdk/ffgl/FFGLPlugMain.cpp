// plugMain: turns each FFGL function code into a call on the plugin information record, on
// the prototype instance (which answers parameter and capability queries) or on the instance
// whose handle the host passes.
#include <cstring>
#include <memory>

#include "sdk/ffgl/FFGLExports.h"
#include "sdk/ffgl/FFGLInstanceRegistry.h"
#include "sdk/ffgl/FFGLLoader.h"
#include "sdk/ffgl/FFGLPlugin.h"
#include "sdk/ffgl/FFGLPluginInfo.h"
#include "sdk/ffgl/FFGLPrototype.h"

namespace {

// A 32-bit answer fills all eight bytes, so that a host reading PointerValue sees the same.
FFMixed fromUInt(FFUInt32 value) {
    FFMixed result;
    std::memset(&result, 0, sizeof(result));
    result.UIntValue = value;
    return result;
}

FFMixed fromFloat(float value) {
    FFUInt32 bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return fromUInt(bits);
}

FFMixed fromPointer(const void* pointer) {
    FFMixed result;
    result.PointerValue = const_cast<void*>(pointer);
    return result;
}

float floatFrom(FFMixed value) {
    float result;
    std::memcpy(&result, &value.UIntValue, sizeof(result));
    return result;
}

const FFMixed kFail = fromUInt(FF_FAIL);
const FFMixed kSuccess = fromUInt(FF_SUCCESS);

FFMixed fromResult(FFResult result) {
    return fromUInt(result);
}

FFUInt32 capabilityAnswer(const CFFGLPlugin& prototype, FFUInt32 capability) {
    switch (capability) {
    case FF_CAP_SETTIME:
        return FF_SUPPORTED;
    case FF_CAP_MINIMUMINPUTFRAMES:
        return prototype.GetMinInputs();
    case FF_CAP_MAXIMUMINPUTFRAMES:
        return prototype.GetMaxInputs();
    case FF_CAP_TOP_LEFT_TEXTURE_ORIENTATION:
        return prototype.SupportsTopLeftTextureOrientation() ? FF_SUPPORTED : FF_UNSUPPORTED;
    default:
        return FF_UNSUPPORTED;
    }
}

FFMixed writeText(GetStringStruct* request, const char* text) {
    StringBufferStruct& buffer = request->stringBuffer;
    if (buffer.address == nullptr || buffer.maxToWrite == 0) {
        return kFail;
    }
    const size_t length = std::min<size_t>(std::strlen(text), buffer.maxToWrite - 1);
    std::memcpy(buffer.address, text, length);
    buffer.address[length] = '\0';
    return kSuccess;
}

FFMixed instantiate(FFMixed input) {
    const CFFGLPluginInfo* info = CFFGLPluginInfo::Current();
    const auto* viewport = static_cast<const FFGLViewportStruct*>(input.PointerValue);
    const CFFGLPlugin* prototype = AcquirePrototype();
    if (info == nullptr || viewport == nullptr || prototype == nullptr) {
        return kFail;
    }

    CFFGLPlugin* made = nullptr;
    if (info->GetFactory()(&made) != FF_SUCCESS || made == nullptr) {
        return kFail;
    }
    std::unique_ptr<CFFGLPlugin> instance(made);

    for (FFUInt32 index = 0; index < prototype->GetNumParams(); ++index) {
        const FFResult pushed = prototype->GetParamType(index) == FF_TYPE_TEXT
                                    ? instance->SetTextParameter(index, prototype->GetParamDefaultText(index))
                                    : instance->SetFloatParameter(index, prototype->GetParamDefaultFloat(index));
        if (pushed == FF_FAIL) {
            return kFail;
        }
    }

    if (!EnsureGLLoaded()) {
        return kFail;
    }

    if (instance->InitGL(viewport) != FF_SUCCESS) {
        instance->DeInitGL();
        return kFail;
    }
    try {
        RegisterInstance(instance.get());
    } catch (...) {
        instance->DeInitGL();
        return kFail;
    }
    return fromPointer(instance.release());
}

FFMixed deinstantiate(FFInstanceID handle) {
    CFFGLPlugin* instance = UnregisterInstance(handle);
    if (instance == nullptr) {
        return kFail;
    }
    instance->DeInitGL();
    delete instance;
    return kSuccess;
}

// Requests answered from the prototype's parameter list and capabilities.
FFMixed dispatchQuery(FFUInt32 code, FFMixed input) {
    CFFGLPlugin* made = AcquirePrototype();
    if (made == nullptr) {
        return code == FF_GETPARAMETERNAME || code == FF_GET_PLUGIN_SHORT_NAME ? fromPointer(nullptr) : kFail;
    }
    const CFFGLPlugin& prototype = *made;
    const FFUInt32 index = input.UIntValue;
    switch (code) {
    case FF_GETNUMPARAMETERS:
        return fromUInt(prototype.GetNumParams());
    case FF_GETPARAMETERNAME:
        return fromPointer(prototype.GetParamName(index));
    case FF_GETPARAMETERDEFAULT:
        if (!prototype.HasParam(index)) {
            return kFail;
        }
        return prototype.GetParamType(index) == FF_TYPE_TEXT ? fromPointer(prototype.GetParamDefaultText(index))
                                                             : fromFloat(prototype.GetParamDefaultFloat(index));
    case FF_GETPARAMETERTYPE:
        return fromUInt(prototype.GetParamType(index));
    case FF_GETPLUGINCAPS:
        return fromUInt(capabilityAnswer(prototype, input.UIntValue));
    case FF_INITIALISE_V2: {
        const CFFGLPluginInfo* info = CFFGLPluginInfo::Current();
        return info->GetInitialise() != nullptr ? fromResult(info->GetInitialise()()) : kSuccess;
    }
    case FF_GET_PLUGIN_SHORT_NAME:
        return fromPointer(made->GetShortName());
    case FF_GET_NUM_PARAMETER_ELEMENTS:
    case FF_GET_NUM_FILE_PARAMETER_EXTENSIONS:
    case FF_GET_NUM_ELEMENT_SEPARATORS:
        // No parameter here has option elements, file extensions or separators.
        return prototype.HasParam(index) ? fromUInt(0) : kFail;
    case FF_GET_PARAMETER_USAGE:
        return prototype.HasParam(index) ? fromUInt(FF_USAGE_STANDARD) : kFail;
    case FF_GET_PARAMETER_VISIBILITY:
        return prototype.HasParam(index) ? fromUInt(FF_TRUE) : kFail;
    case FF_ENABLE_PLUGIN_CAP:
        return capabilityAnswer(prototype, input.UIntValue) == FF_SUPPORTED ? kSuccess : kFail;
    case FF_GET_RANGE: {
        auto* request = static_cast<GetRangeStruct*>(input.PointerValue);
        if (request == nullptr || !prototype.HasParam(request->parameterNumber)) {
            return kFail;
        }
        request->range = prototype.GetParamRange(request->parameterNumber);
        return kSuccess;
    }
    case FF_GET_PARAM_GROUP:
    case FF_GET_PARAM_DISPLAY_NAME: {
        auto* request = static_cast<GetStringStruct*>(input.PointerValue);
        if (request == nullptr || !prototype.HasParam(request->parameterNumber)) {
            return kFail;
        }
        const char* text = code == FF_GET_PARAM_GROUP ? "" : prototype.GetParamName(request->parameterNumber);
        return writeText(request, text);
    }
    default:
        return kFail;
    }
}

// Requests addressed to one live instance.
FFMixed dispatchInstance(FFUInt32 code, FFMixed input, CFFGLPlugin* instance) {
    switch (code) {
    case FF_GETPARAMETERDISPLAY:
        return fromPointer(instance->GetParameterDisplay(input.UIntValue));
    case FF_SETPARAMETER: {
        const auto* request = static_cast<const SetParameterStruct*>(input.PointerValue);
        const CFFGLPlugin* prototype = AcquirePrototype();
        if (request == nullptr || prototype == nullptr) {
            return kFail;
        }
        const FFUInt32 index = request->ParameterNumber;
        if (prototype->GetParamType(index) == FF_TYPE_TEXT) {
            return fromResult(
                instance->SetTextParameter(index, static_cast<const char*>(request->NewParameterValue.PointerValue)));
        }
        return fromResult(instance->SetFloatParameter(index, floatFrom(request->NewParameterValue)));
    }
    case FF_GETPARAMETER: {
        const CFFGLPlugin* prototype = AcquirePrototype();
        if (prototype == nullptr) {
            return kFail;
        }
        const FFUInt32 index = input.UIntValue;
        if (prototype->GetParamType(index) == FF_TYPE_TEXT) {
            return fromPointer(instance->GetTextParameter(index));
        }
        return fromFloat(instance->GetFloatParameter(index));
    }
    case FF_GETINPUTSTATUS:
        return fromResult(instance->GetInputStatus(input.UIntValue));
    case FF_PROCESSOPENGL: {
        auto* frame = static_cast<ProcessOpenGLStruct*>(input.PointerValue);
        return frame != nullptr ? fromResult(instance->ProcessOpenGL(frame)) : kFail;
    }
    case FF_SETTIME: {
        const auto* time = static_cast<const double*>(input.PointerValue);
        return time != nullptr ? fromResult(instance->SetTime(*time)) : kFail;
    }
    case FF_CONNECT:
        return fromResult(instance->Connect());
    case FF_DISCONNECT:
        return fromResult(instance->Disconnect());
    case FF_RESIZE: {
        const auto* viewport = static_cast<const FFGLViewportStruct*>(input.PointerValue);
        return viewport != nullptr ? fromResult(instance->Resize(viewport)) : kFail;
    }
    case FF_SET_BEATINFO: {
        const auto* beat = static_cast<const SetBeatinfoStruct*>(input.PointerValue);
        if (beat == nullptr) {
            return kFail;
        }
        instance->SetBeatInfo(beat->bpm, beat->barPhase);
        return kSuccess;
    }
    case FF_SET_HOSTINFO: {
        const auto* host = static_cast<const SetHostinfoStruct*>(input.PointerValue);
        if (host == nullptr) {
            return kFail;
        }
        instance->SetHostInfo(host->name, host->version);
        return kSuccess;
    }
    case FF_SET_SAMPLERATE:
        instance->SetSampleRate(input.UIntValue);
        return kSuccess;
    default:
        return kFail;
    }
}

FFMixed dispatch(FFUInt32 code, FFMixed input, FFInstanceID instanceID) {
    switch (code) {
    case FF_GETINFO:
    case FF_GETEXTENDEDINFO: {
        const CFFGLPluginInfo* info = CFFGLPluginInfo::Current();
        if (info == nullptr) {
            return kFail;
        }
        return code == FF_GETINFO ? fromPointer(info->GetPluginInfo()) : fromPointer(info->GetPluginExtendedInfo());
    }
    case FF_DEINITIALISE: {
        DestroyPrototype();
        const CFFGLPluginInfo* info = CFFGLPluginInfo::Current();
        return info != nullptr && info->GetDeinitialise() != nullptr ? fromResult(info->GetDeinitialise()()) : kSuccess;
    }
    case FF_INSTANTIATEGL:
        return instantiate(input);

    case FF_GETNUMPARAMETERS:
    case FF_GETPARAMETERNAME:
    case FF_GETPARAMETERDEFAULT:
    case FF_GETPARAMETERTYPE:
    case FF_GETPLUGINCAPS:
    case FF_INITIALISE_V2:
    case FF_GET_NUM_PARAMETER_ELEMENTS:
    case FF_GET_PARAMETER_USAGE:
    case FF_GET_PLUGIN_SHORT_NAME:
    case FF_GET_RANGE:
    case FF_GET_NUM_FILE_PARAMETER_EXTENSIONS:
    case FF_GET_PARAMETER_VISIBILITY:
    case FF_GET_NUM_ELEMENT_SEPARATORS:
    case FF_ENABLE_PLUGIN_CAP:
    case FF_GET_PARAM_GROUP:
    case FF_GET_PARAM_DISPLAY_NAME:
        return dispatchQuery(code, input);

    case FF_DEINSTANTIATEGL:
        return deinstantiate(instanceID);

    case FF_GETPARAMETERDISPLAY:
    case FF_SETPARAMETER:
    case FF_GETPARAMETER:
    case FF_GETINPUTSTATUS:
    case FF_PROCESSOPENGL:
    case FF_SETTIME:
    case FF_CONNECT:
    case FF_DISCONNECT:
    case FF_RESIZE:
    case FF_SET_BEATINFO:
    case FF_SET_HOSTINFO:
    case FF_SET_SAMPLERATE: {
        CFFGLPlugin* instance = FindInstance(instanceID);
        return instance != nullptr ? dispatchInstance(code, input, instance) : kFail;
    }

    default:
        // The CPU-frame requests, option elements, thumbnails, file extensions, separators,
        // parameter events and every unknown code.
        return kFail;
    }
}

}  // namespace

FFGL_EXPORT FFMixed FFGL_CALL plugMain(FFUInt32 functionCode, FFMixed inputValue, FFInstanceID instanceID) {
    // Nothing may unwind into the host, which is usually not C++ or not built with our runtime.
    try {
        return dispatch(functionCode, inputValue, instanceID);
    } catch (...) {
        return kFail;
    }
}
