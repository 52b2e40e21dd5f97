/*
 * Answers host requests, one function each, by turning an FFGLRequest into an FFMixed. Plugin-wide
 * facts come from the information record, questions about parameters and capabilities from the
 * prototype, and everything that acts on a running effect goes to request.instance. Instantiate
 * and Deinstantiate bracket an instance's life and keep the registry in step with it. The
 * functions use the request's prototype, instance and record pointers without checking them, so
 * the caller must have filled in those that a request needs.
 */
#include "sdk/ffgl/FFGLRequests.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "sdk/ffgl/FFGLAnswers.h"
#include "sdk/ffgl/FFGLInstanceRegistry.h"
#include "sdk/ffgl/FFGLLoader.h"
#include "sdk/ffgl/FFGLPlugin.h"
#include "sdk/ffgl/FFGLPluginInfo.h"
#include "sdk/ffgl/FFGLPrototype.h"

namespace ffgl_requests {
namespace {

// Shared by GetPluginCaps and EnablePluginCap. The two input-frame capabilities answer a count,
// not a supported flag.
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

// Cuts the text to the host's buffer and always terminates it: with maxToWrite 8, a 10-character
// name gives min(10, 7) = 7 characters and the NUL at position 7. A size of 0 has no room even for
// the NUL and is refused before the subtraction. The text must not be null.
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

// A group request for a held parameter succeeds with an empty text. An unknown index fails before
// the host's buffer is touched, which also keeps GetParamName's null away from writeText.
FFMixed writeParameterText(const FFGLRequest& request, bool group) {
    auto* record = static_cast<GetStringStruct*>(request.input.PointerValue);
    const CFFGLPlugin& prototype = *request.prototype;
    if (!prototype.HasParam(record->parameterNumber)) {
        return kFail;
    }
    return writeText(record, group ? "" : prototype.GetParamName(record->parameterNumber));
}

}  // namespace

FFMixed GetInfo(const FFGLRequest& /*request*/) {
    const CFFGLPluginInfo* info = CFFGLPluginInfo::Current();
    return info != nullptr ? fromPointer(info->GetPluginInfo()) : kFail;
}

FFMixed GetExtendedInfo(const FFGLRequest& /*request*/) {
    const CFFGLPluginInfo* info = CFFGLPluginInfo::Current();
    return info != nullptr ? fromPointer(info->GetPluginExtendedInfo()) : kFail;
}

// Having no callback, or no record at all, counts as success here, whereas InitialiseV2 fails
// without a record.
FFMixed Deinitialise(const FFGLRequest& /*request*/) {
    const CFFGLPluginInfo* info = CFFGLPluginInfo::Current();
    return info != nullptr && info->GetDeinitialise() != nullptr ? fromResult(info->GetDeinitialise()()) : kSuccess;
}

// The order matters: defaults are pushed first, GL is loaded next, then InitGL runs, and
// registration comes last, so the host receives a handle only for a fully set-up instance.
FFMixed Instantiate(const FFGLRequest& request) {
    const CFFGLPluginInfo* info = CFFGLPluginInfo::Current();
    const auto* viewport = static_cast<const FFGLViewportStruct*>(request.input.PointerValue);
    const CFFGLPlugin* prototype = AcquirePrototype();
    if (info == nullptr || prototype == nullptr) {
        return kFail;
    }

    CFFGLPlugin* made = nullptr;
    if (info->GetFactory()(&made) != FF_SUCCESS || made == nullptr) {
        return kFail;
    }
    // From here each early return deletes the instance, but DeInitGL still has to be called by
    // hand once InitGL has run.
    std::unique_ptr<CFFGLPlugin> instance(made);

    for (FFUInt32 index = 0; index < prototype->GetNumParams(); ++index) {
        const FFResult pushed = prototype->GetParamType(index) == FF_TYPE_TEXT
                                    ? instance->SetTextParameter(index, prototype->GetParamDefaultText(index))
                                    : instance->SetFloatParameter(index, prototype->GetParamDefaultFloat(index));
        // The base class's setters answer FF_FAIL, so a plugin that declares a parameter must
        // override the matching setter and accept its default, or no instance can be made.
        if (pushed == FF_FAIL) {
            return kFail;
        }
    }

    // InitGL may call GL entry points, so they must be loaded by now. A failure here needs no
    // DeInitGL, as InitGL has not run.
    if (!EnsureGLLoaded()) {
        return kFail;
    }

    // DeInitGL follows a failed InitGL too, so a plugin's override must cope with a setup that
    // stopped halfway.
    if (instance->InitGL(viewport) != FF_SUCCESS) {
        instance->DeInitGL();
        return kFail;
    }
    // Registration may throw; the exception is turned into a failure answer, with the GL side
    // undone before the instance is deleted.
    try {
        RegisterInstance(instance.get());
    } catch (...) {
        instance->DeInitGL();
        return kFail;
    }
    // Ownership leaves the unique_ptr here; the instance then lives until Deinstantiate deletes
    // it.
    return fromPointer(instance.release());
}

FFMixed Deinstantiate(const FFGLRequest& request) {
    // Taken out of the registry before the teardown starts; null means there is nothing to
    // destroy.
    CFFGLPlugin* instance = UnregisterInstance(request.handle);
    if (instance == nullptr) {
        return kFail;
    }
    // The base destructor does not call DeInitGL, so it has to run while the object is still
    // whole.
    instance->DeInitGL();
    delete instance;
    return kSuccess;
}

FFMixed GetNumParameters(const FFGLRequest& request) {
    return fromUInt(request.prototype->GetNumParams());
}

FFMixed GetParameterName(const FFGLRequest& request) {
    return fromPointer(request.prototype->GetParamName(request.input.UIntValue));
}

FFMixed GetParameterDefault(const FFGLRequest& request) {
    const CFFGLPlugin& prototype = *request.prototype;
    const FFUInt32 index = request.input.UIntValue;
    // Without this check an unknown index would fall through to the float branch and answer 0.0 as
    // if it were a real default.
    if (!prototype.HasParam(index)) {
        return kFail;
    }
    return prototype.GetParamType(index) == FF_TYPE_TEXT ? fromPointer(prototype.GetParamDefaultText(index))
                                                         : fromFloat(prototype.GetParamDefaultFloat(index));
}

FFMixed GetParameterType(const FFGLRequest& request) {
    return fromUInt(request.prototype->GetParamType(request.input.UIntValue));
}

FFMixed GetPluginCaps(const FFGLRequest& request) {
    return fromUInt(capabilityAnswer(*request.prototype, request.input.UIntValue));
}

FFMixed InitialiseV2(const FFGLRequest& /*request*/) {
    const CFFGLPluginInfo* info = CFFGLPluginInfo::Current();
    if (info == nullptr) {
        return kFail;
    }
    return info->GetInitialise() != nullptr ? fromResult(info->GetInitialise()()) : kSuccess;
}

FFMixed GetShortName(const FFGLRequest& request) {
    return fromPointer(request.prototype->GetShortName());
}

// For a held parameter the answer is a genuine count of 0, kept apart from the failure for an
// unknown index.
FFMixed CountOfNone(const FFGLRequest& request) {
    return request.prototype->HasParam(request.input.UIntValue) ? fromUInt(0) : kFail;
}

FFMixed GetParameterUsage(const FFGLRequest& request) {
    return request.prototype->HasParam(request.input.UIntValue) ? fromUInt(FF_USAGE_STANDARD) : kFail;
}

FFMixed GetParameterVisibility(const FFGLRequest& request) {
    return request.prototype->HasParam(request.input.UIntValue) ? fromUInt(FF_TRUE) : kFail;
}

// Switches nothing on: it only reports whether the capability's answer is FF_SUPPORTED, as it is
// for FF_CAP_SETTIME.
FFMixed EnablePluginCap(const FFGLRequest& request) {
    return capabilityAnswer(*request.prototype, request.input.UIntValue) == FF_SUPPORTED ? kSuccess : kFail;
}

FFMixed GetRange(const FFGLRequest& request) {
    auto* record = static_cast<GetRangeStruct*>(request.input.PointerValue);
    // GetParamRange accepts any index, so the refusal has to happen here; the host's record is
    // then left as it was.
    if (!request.prototype->HasParam(record->parameterNumber)) {
        return kFail;
    }
    record->range = request.prototype->GetParamRange(record->parameterNumber);
    return kSuccess;
}

FFMixed GetParamGroup(const FFGLRequest& request) {
    return writeParameterText(request, true);
}

FFMixed GetParamDisplayName(const FFGLRequest& request) {
    return writeParameterText(request, false);
}

FFMixed GetParameterDisplay(const FFGLRequest& request) {
    return fromPointer(request.instance->GetParameterDisplay(request.input.UIntValue));
}

// The prototype only tells the parameter's type, which decides whether the new value is read as a
// text pointer or as a float; the value itself goes to the instance. An unknown index takes the
// float path, so an overriding setter must check the index itself.
FFMixed SetParameter(const FFGLRequest& request) {
    const auto* record = static_cast<const SetParameterStruct*>(request.input.PointerValue);
    const CFFGLPlugin* prototype = AcquirePrototype();
    if (prototype == nullptr) {
        return kFail;
    }
    const FFUInt32 index = record->ParameterNumber;
    if (prototype->GetParamType(index) == FF_TYPE_TEXT) {
        return fromResult(request.instance->SetTextParameter(
            index, static_cast<const char*>(record->NewParameterValue.PointerValue)));
    }
    return fromResult(request.instance->SetFloatParameter(index, floatFrom(record->NewParameterValue)));
}

// Chooses by the prototype's type as SetParameter does, so both use the same text or float form
// for a given index.
FFMixed GetParameter(const FFGLRequest& request) {
    const CFFGLPlugin* prototype = AcquirePrototype();
    if (prototype == nullptr) {
        return kFail;
    }
    const FFUInt32 index = request.input.UIntValue;
    if (prototype->GetParamType(index) == FF_TYPE_TEXT) {
        return fromPointer(request.instance->GetTextParameter(index));
    }
    return fromFloat(request.instance->GetFloatParameter(index));
}

// Unless overridden, the instance compares the channel with its maximum inputs: with a maximum of
// 1, channel 0 is in use and channel 1 fails.
FFMixed GetInputStatus(const FFGLRequest& request) {
    return fromResult(request.instance->GetInputStatus(request.input.UIntValue));
}

// The base class's version fails, so a plugin has to override it to draw.
FFMixed ProcessOpenGL(const FFGLRequest& request) {
    return fromResult(request.instance->ProcessOpenGL(static_cast<ProcessOpenGLStruct*>(request.input.PointerValue)));
}

// The time arrives by address, not in the input value itself.
FFMixed SetTime(const FFGLRequest& request) {
    return fromResult(request.instance->SetTime(*static_cast<const double*>(request.input.PointerValue)));
}

FFMixed Connect(const FFGLRequest& request) {
    return fromResult(request.instance->Connect());
}

FFMixed Disconnect(const FFGLRequest& request) {
    return fromResult(request.instance->Disconnect());
}

// The base class ignores a null viewport and keeps the last one.
FFMixed Resize(const FFGLRequest& request) {
    return fromResult(request.instance->Resize(static_cast<const FFGLViewportStruct*>(request.input.PointerValue)));
}

// The instance's hook returns nothing, so the answer is success whatever it does; the same goes
// for the host info and the sample rate.
FFMixed SetBeatInfo(const FFGLRequest& request) {
    const auto* beat = static_cast<const SetBeatinfoStruct*>(request.input.PointerValue);
    request.instance->SetBeatInfo(beat->bpm, beat->barPhase);
    return kSuccess;
}

// The base class copies both texts into its own strings and stores a null one as empty.
FFMixed SetHostInfo(const FFGLRequest& request) {
    const auto* host = static_cast<const SetHostinfoStruct*>(request.input.PointerValue);
    request.instance->SetHostInfo(host->name, host->version);
    return kSuccess;
}

FFMixed SetSampleRate(const FFGLRequest& request) {
    request.instance->SetSampleRate(request.input.UIntValue);
    return kSuccess;
}

}  // namespace ffgl_requests
