// A tiny FFGL 2 effect, written straight against the FFGL declarations, that refuses
// FF_INSTANTIATEGL for viewports wider or taller than 64 pixels and otherwise fills its viewport
// with one colour. For the frei0r and OBS modules' tests: a wrapped effect other than ours (its
// one parameter is named "Level") and a plugin that refuses the frame size.
#include <GL/gl.h>

#include <cstring>

#include "sdk/ffgl/FFGL.h"
#include "tests/support/FixtureAnswers.h"

namespace {

using fractalume::fixture_plugins::fromFloat;
using fractalume::fixture_plugins::fromPointer;
using fractalume::fixture_plugins::fromUInt;
using fractalume::fixture_plugins::sharedAnswer;

constexpr FFUInt32 kLargestSide = 64;

PluginInfoStruct info = {2,
                         2,
                         {'S', 'M', 'S', 'C'},
                         {'S', 'm', 'a', 'l', 'l', ' ', 'S', 'c', 'r', 'e', 'e', 'n', ' ', ' ', ' ', ' '},
                         FF_EFFECT};
PluginExtendedInfoStruct extendedInfo = {1, 0, "Fills small frames", "tests", 0, nullptr};

struct Instance {
    float level = 0.25f;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) FFMixed plugMain(FFUInt32 code, FFMixed input, FFInstanceID id) {
    auto* instance = static_cast<Instance*>(id);
    if (const std::optional<FFMixed> answer = sharedAnswer(code, input, info, extendedInfo, FF_UNSUPPORTED))
        return *answer;
    switch (code) {
    case FF_GETNUMPARAMETERS:
        return fromUInt(1);
    case FF_GETPARAMETERNAME:
        return input.UIntValue == 0 ? fromPointer("Level") : fromPointer(nullptr);
    case FF_GETPARAMETERTYPE:
        return input.UIntValue == 0 ? fromUInt(FF_TYPE_STANDARD) : fromUInt(FF_FAIL);
    case FF_GETPARAMETERDEFAULT:
        return input.UIntValue == 0 ? fromFloat(0.25f) : fromUInt(FF_FAIL);
    case FF_INSTANTIATEGL: {
        const auto* viewport = static_cast<const FFGLViewportStruct*>(input.PointerValue);
        if (viewport == nullptr || viewport->width > kLargestSide || viewport->height > kLargestSide)
            return fromUInt(FF_FAIL);
        return fromPointer(new Instance);
    }
    case FF_DEINSTANTIATEGL:
        delete instance;
        return fromUInt(instance ? FF_SUCCESS : FF_FAIL);
    case FF_SETPARAMETER: {
        const auto* request = static_cast<const SetParameterStruct*>(input.PointerValue);
        if (instance && request && request->ParameterNumber == 0)
            std::memcpy(&instance->level, &request->NewParameterValue.UIntValue, sizeof instance->level);
        return fromUInt(instance ? FF_SUCCESS : FF_FAIL);
    }
    case FF_PROCESSOPENGL:
        if (!instance)
            return fromUInt(FF_FAIL);
        glClearColor(instance->level, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        return fromUInt(FF_SUCCESS);
    default:
        return fromUInt(FF_FAIL);
    }
}
