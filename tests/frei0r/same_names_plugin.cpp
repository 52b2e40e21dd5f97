// A tiny FFGL 2 effect, written straight against the FFGL declarations, whose four parameters are
// named "", "Level", "Level" and "level", as careless plugins name theirs. It fills its viewport
// with red = parameter 0, green = parameter 2, blue = parameter 3 (parameter 1 shows nowhere), so
// a frame shows which parameter a value reached. For the frei0r module's tests of the names hosts
// set values by.
#include <GL/gl.h>

#include <cstring>

#include "sdk/ffgl/FFGL.h"
#include "tests/support/FixtureAnswers.h"

namespace {

using fractalume::fixture_plugins::fromFloat;
using fractalume::fixture_plugins::fromPointer;
using fractalume::fixture_plugins::fromUInt;
using fractalume::fixture_plugins::sharedAnswer;

constexpr FFUInt32 kParameters = 4;
const char* const kNames[kParameters] = {"", "Level", "Level", "level"};

PluginInfoStruct info = {2,
                         2,
                         {'S', 'M', 'N', 'M'},
                         {'S', 'a', 'm', 'e', ' ', 'N', 'a', 'm', 'e', 's', ' ', ' ', ' ', ' ', ' ', ' '},
                         FF_EFFECT};
PluginExtendedInfoStruct extendedInfo = {1, 0, "Shows its values", "tests", 0, nullptr};

struct Instance {
    float values[kParameters] = {};
};

}  // namespace

extern "C" __attribute__((visibility("default"))) FFMixed plugMain(FFUInt32 code, FFMixed input, FFInstanceID id) {
    auto* instance = static_cast<Instance*>(id);
    if (const std::optional<FFMixed> answer = sharedAnswer(code, input, info, extendedInfo, FF_UNSUPPORTED))
        return *answer;
    switch (code) {
    case FF_GETNUMPARAMETERS:
        return fromUInt(kParameters);
    case FF_GETPARAMETERNAME:
        return input.UIntValue < kParameters ? fromPointer(kNames[input.UIntValue]) : fromPointer(nullptr);
    case FF_GETPARAMETERTYPE:
        return input.UIntValue < kParameters ? fromUInt(FF_TYPE_STANDARD) : fromUInt(FF_FAIL);
    case FF_GETPARAMETERDEFAULT:
        return input.UIntValue < kParameters ? fromFloat(0.0f) : fromUInt(FF_FAIL);
    case FF_INSTANTIATEGL:
        return input.PointerValue == nullptr ? fromUInt(FF_FAIL) : fromPointer(new Instance);
    case FF_DEINSTANTIATEGL:
        delete instance;
        return fromUInt(instance ? FF_SUCCESS : FF_FAIL);
    case FF_SETPARAMETER: {
        const auto* request = static_cast<const SetParameterStruct*>(input.PointerValue);
        if (instance && request && request->ParameterNumber < kParameters)
            std::memcpy(&instance->values[request->ParameterNumber], &request->NewParameterValue.UIntValue,
                        sizeof(float));
        return fromUInt(instance ? FF_SUCCESS : FF_FAIL);
    }
    case FF_PROCESSOPENGL:
        if (!instance)
            return fromUInt(FF_FAIL);
        glClearColor(instance->values[0], instance->values[2], instance->values[3], 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        return fromUInt(FF_SUCCESS);
    default:
        return fromUInt(FF_FAIL);
    }
}
