// plugMain: routes each FFGL function code, from one table, to the plugin information record, to
// the prototype instance (which answers parameter and capability queries) or to the instance
// whose handle the host passes. A code the table does not hold answers FF_FAIL: the CPU-frame
// requests, option elements, thumbnails, file extensions, separators, parameter events and every
// unknown code.
#include <array>
#include <cstdint>

#include "sdk/ffgl/FFGLAnswers.h"
#include "sdk/ffgl/FFGLExports.h"
#include "sdk/ffgl/FFGLInstanceRegistry.h"
#include "sdk/ffgl/FFGLPlugin.h"
#include "sdk/ffgl/FFGLPrototype.h"
#include "sdk/ffgl/FFGLRequests.h"

namespace {

namespace rq = ffgl_requests;

// What a request acts on, which plugMain finds before the handler runs.
enum class Target {
    Library,    // the library as a whole
    Prototype,  // the prototype, made first if there is none
    Instance,   // the live instance behind the handle, held so that no thread destroys it meanwhile
    // The live instance, for a request made with its GL context current: the host makes those on
    // the thread that owns the instance, and several instances' frames may run at once.
    InstanceWithGL,
};

// What the input value carries. A Pointer input is the address of a record; plugMain refuses an
// implausible one (null, or a small number such as an index) before the handler sees it.
// A ParameterRecord is the address of a record that begins with a parameter number, for a code
// that some hosts send the bare parameter index instead: see looksLikeBareIndex.
enum class Input { Value, Pointer, ParameterRecord };

// How the request's refusal reads to the host: FF_FAIL, or null for codes that answer an address.
enum class Refusal { Fail, Null };

struct Route {
    FFUInt32 code;
    Target target;
    Input input;
    Refusal refusal;
    FFMixed (*handle)(const FFGLRequest&);
};

using T = Target;
using I = Input;
using R = Refusal;

// A new function code is one row here.
constexpr Route kRoutes[] = {
    {FF_GETINFO, T::Library, I::Value, R::Fail, rq::GetInfo},
    {FF_DEINITIALISE, T::Library, I::Value, R::Fail, rq::Deinitialise},
    {FF_GETNUMPARAMETERS, T::Prototype, I::Value, R::Fail, rq::GetNumParameters},
    {FF_GETPARAMETERNAME, T::Prototype, I::Value, R::Null, rq::GetParameterName},
    {FF_GETPARAMETERDEFAULT, T::Prototype, I::Value, R::Fail, rq::GetParameterDefault},
    {FF_GETPARAMETERDISPLAY, T::Instance, I::Value, R::Fail, rq::GetParameterDisplay},
    {FF_SETPARAMETER, T::Instance, I::Pointer, R::Fail, rq::SetParameter},
    {FF_GETPARAMETER, T::Instance, I::Value, R::Fail, rq::GetParameter},
    {FF_GETPLUGINCAPS, T::Prototype, I::Value, R::Fail, rq::GetPluginCaps},
    {FF_GETEXTENDEDINFO, T::Library, I::Value, R::Fail, rq::GetExtendedInfo},
    {FF_GETPARAMETERTYPE, T::Prototype, I::Value, R::Fail, rq::GetParameterType},
    {FF_GETINPUTSTATUS, T::Instance, I::Value, R::Fail, rq::GetInputStatus},
    {FF_PROCESSOPENGL, T::InstanceWithGL, I::Pointer, R::Fail, rq::ProcessOpenGL},
    {FF_INSTANTIATEGL, T::Library, I::Pointer, R::Fail, rq::Instantiate},
    {FF_DEINSTANTIATEGL, T::Library, I::Value, R::Fail, rq::Deinstantiate},
    {FF_SETTIME, T::Instance, I::Pointer, R::Fail, rq::SetTime},
    {FF_CONNECT, T::Instance, I::Value, R::Fail, rq::Connect},
    {FF_DISCONNECT, T::Instance, I::Value, R::Fail, rq::Disconnect},
    {FF_RESIZE, T::Instance, I::Pointer, R::Fail, rq::Resize},
    {FF_GET_NUM_PARAMETER_ELEMENTS, T::Prototype, I::Value, R::Fail, rq::CountOfNone},
    {FF_GET_PARAMETER_USAGE, T::Prototype, I::Value, R::Fail, rq::GetParameterUsage},
    {FF_GET_PLUGIN_SHORT_NAME, T::Prototype, I::Value, R::Null, rq::GetShortName},
    {FF_INITIALISE_V2, T::Prototype, I::Value, R::Fail, rq::InitialiseV2},
    {FF_SET_BEATINFO, T::Instance, I::Pointer, R::Fail, rq::SetBeatInfo},
    {FF_SET_HOSTINFO, T::Instance, I::Pointer, R::Fail, rq::SetHostInfo},
    {FF_SET_SAMPLERATE, T::Instance, I::Value, R::Fail, rq::SetSampleRate},
    {FF_GET_RANGE, T::Prototype, I::ParameterRecord, R::Fail, rq::GetRange},
    {FF_GET_NUM_FILE_PARAMETER_EXTENSIONS, T::Prototype, I::Value, R::Fail, rq::CountOfNone},
    {FF_GET_PARAMETER_VISIBILITY, T::Prototype, I::Value, R::Fail, rq::GetParameterVisibility},
    {FF_GET_NUM_ELEMENT_SEPARATORS, T::Prototype, I::Value, R::Fail, rq::CountOfNone},
    {FF_ENABLE_PLUGIN_CAP, T::Prototype, I::Value, R::Fail, rq::EnablePluginCap},
    {FF_GET_PARAM_GROUP, T::Prototype, I::ParameterRecord, R::Fail, rq::GetParamGroup},
    {FF_GET_PARAM_DISPLAY_NAME, T::Prototype, I::ParameterRecord, R::Fail, rq::GetParamDisplayName},
};

constexpr FFUInt32 kCodeLimit = 64;
constexpr std::int8_t kNoRoute = -1;

// Row of kRoutes for each code below kCodeLimit, so that a frame's requests find theirs at once.
constexpr std::array<std::int8_t, kCodeLimit> routeIndexByCode() {
    std::array<std::int8_t, kCodeLimit> index{};
    for (auto& entry : index) {
        entry = kNoRoute;
    }
    for (std::size_t row = 0; row < std::size(kRoutes); ++row) {
        index[kRoutes[row].code] = static_cast<std::int8_t>(row);
    }
    return index;
}
constexpr std::array<std::int8_t, kCodeLimit> kRouteIndex = routeIndexByCode();

constexpr bool eachCodeRoutedOnce() {
    for (std::size_t row = 0; row < std::size(kRoutes); ++row) {
        if (kRoutes[row].code >= kCodeLimit || kRouteIndex[kRoutes[row].code] != static_cast<std::int8_t>(row)) {
            return false;
        }
    }
    return true;
}
static_assert(eachCodeRoutedOnce(), "every code below kCodeLimit has at most one row");

constexpr bool parameterRecordsGoToThePrototype() {
    for (const Route& route : kRoutes) {
        if (route.input == Input::ParameterRecord && route.target != Target::Prototype) {
            return false;
        }
    }
    return true;
}
static_assert(parameterRecordsGoToThePrototype(), "the bare-index check needs the prototype's parameter count");

// A host that sends the bare index writes only the low 32 bits of the union, and a host built
// without optimisation leaves whatever was there in the upper half (0x555500000000 | index was
// seen): far above the lowest 64 KiB, so only this tells it from an address. A real record whose
// address has a valid index in its low 32 bits would begin less than one parameter count of bytes
// past a 4 GiB boundary; such a record is refused too, unread, and the host goes without the
// range, group or display name of that one request, which all have defaults on the host's side.
// Reading the bare index as an address would crash the host instead.
bool looksLikeBareIndex(FFMixed input, const CFFGLPlugin& prototype) {
    const auto lowHalf = static_cast<FFUInt32>(reinterpret_cast<std::uintptr_t>(input.PointerValue));
    return prototype.HasParam(lowHalf);
}

FFMixed dispatch(FFUInt32 code, FFMixed input, FFInstanceID handle) {
    if (code >= kCodeLimit || kRouteIndex[code] == kNoRoute) {
        return kFail;
    }
    const Route& route = kRoutes[kRouteIndex[code]];
    const FFMixed refusal = route.refusal == Refusal::Null ? kNull : kFail;
    if (route.input != Input::Value && !IsPlausibleAddress(input.PointerValue)) {
        return refusal;
    }
    FFGLRequest request{input, handle, nullptr, nullptr};
    switch (route.target) {
    case Target::Library:
        return route.handle(request);
    case Target::Prototype:
        request.prototype = AcquirePrototype();
        if (request.prototype == nullptr ||
            (route.input == Input::ParameterRecord && looksLikeBareIndex(input, *request.prototype))) {
            return refusal;
        }
        return route.handle(request);
    case Target::Instance: {
        const LiveInstanceLock live(handle);
        request.instance = live.instance();
        return request.instance != nullptr ? route.handle(request) : kFail;
    }
    case Target::InstanceWithGL:
        request.instance = FindInstance(handle);
        return request.instance != nullptr ? route.handle(request) : kFail;
    }
    return kFail;
}

}  // namespace

FFGL_EXPORT FFMixed FFGL_CALL plugMain(FFUInt32 functionCode, FFMixed inputValue, FFInstanceID instanceID) {
    // Nothing may unwind into the host, which is usually not C++ or not built with our runtime.
    try {
        const RequestInProgress inProgress;
        return dispatch(functionCode, inputValue, instanceID);
    } catch (...) {
        return kFail;
    }
}
