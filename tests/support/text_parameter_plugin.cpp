// A small, well-behaved FFGL 2 effect with a number parameter and two whose values are pointers,
// a text and a file name, as many host-facing effects have. It refuses a gain beyond -10 to 10. Like a real plugin it
// takes the value of a text parameter as the address of a string, so a host that sends float bits to one makes it read
// from a wild address. Written straight against the FFGL declarations.
#include <GL/gl.h>

#include <cstring>
#include <string>

#include "sdk/ffgl/FFGL.h"
#include "tests/support/FixtureAnswers.h"

namespace {

using fractalume::fixture_plugins::fromFloat;
using fractalume::fixture_plugins::fromPointer;
using fractalume::fixture_plugins::fromUInt;
using fractalume::fixture_plugins::sharedAnswer;

struct Declared {
    const char* name;
    FFUInt32 type;
};
// A parameter's number is its position here, and the code below treats number 0 as the float and
// every other number as a string, so reordering the entries means changing those tests too.
constexpr Declared kParameters[] = {{"Gain", FF_TYPE_STANDARD}, {"Caption", FF_TYPE_TEXT}, {"Image", FF_TYPE_FILE}};
constexpr FFUInt32 kCount = sizeof kParameters / sizeof kParameters[0];
const char* const kDefaultCaption = "hello";

PluginInfoStruct info = {2,
                         2,
                         {'T', 'X', 'T', 'P'},
                         {'T', 'e', 'x', 't', ' ', 'P', 'a', 'r', 'a', 'm', 'e', 't', 'e', 'r', 's', ' '},
                         FF_EFFECT};
PluginExtendedInfoStruct extendedInfo = {1, 0, "An effect with text parameters", "tests", 0, nullptr};

struct Instance {
    float gain = 0.5f;
    // Indexed by parameter number, so slot 0 goes unused because the gain has its own field. The
    // starting values match the answers to FF_GETPARAMETERDEFAULT.
    std::string texts[kCount] = {"", kDefaultCaption, ""};
    char display[32] = {};
};

FFMixed setParameter(Instance* instance, const SetParameterStruct* request) {
    if (instance == nullptr || request == nullptr || request->ParameterNumber >= kCount)
        return fromUInt(FF_FAIL);
    if (request->ParameterNumber == 0) {
        float gain;
        // The float travels as raw bits in the integer member, so it is copied bit for bit; a cast
        // would turn the bits of 0.5 into 1056964608.
        std::memcpy(&gain, &request->NewParameterValue.UIntValue, sizeof gain);
        // Far beyond its range a gain means nothing to this effect, and it says so.
        if (!(gain >= -10.0f && gain <= 10.0f))
            return fromUInt(FF_FAIL);
        // Reached only by a gain in range. NaN fails both comparisons above and is refused as
        // well, and a refused value leaves the earlier gain in place.
        instance->gain = gain;
        return fromUInt(FF_SUCCESS);
    }
    const auto* text = static_cast<const char*>(request->NewParameterValue.PointerValue);
    // The string keeps its own copy, so the caller's buffer is not needed after this call. A null
    // pointer is stored as empty text.
    instance->texts[request->ParameterNumber] = text != nullptr ? text : "";
    return fromUInt(FF_SUCCESS);
}

FFMixed processFrame(Instance* instance, const ProcessOpenGLStruct* frame) {
    if (frame == nullptr || frame->numInputTextures < 1)
        return fromUInt(FF_FAIL);
    // The clear colour is context state shared with the host, so it is saved here and put back
    // after the clear.
    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    // The picture shows the parameters: red follows the gain, and blue is 0.6 while there is a
    // caption, as with the default "hello", or 0 once it is emptied.
    glClearColor(instance->gain, 0.3f, instance->texts[1].empty() ? 0.0f : 0.6f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    return fromUInt(FF_SUCCESS);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) FFMixed plugMain(FFUInt32 code, FFMixed input, FFInstanceID id) {
    auto* instance = static_cast<Instance*>(id);
    const FFUInt32 index = input.UIntValue;
    if (const std::optional<FFMixed> answer = sharedAnswer(code, input, info, extendedInfo, 0))
        return *answer;
    switch (code) {
    case FF_GETNUMPARAMETERS:
        return fromUInt(kCount);
    case FF_GETPARAMETERNAME:
        return index < kCount ? fromPointer(kParameters[index].name) : fromUInt(FF_FAIL);
    case FF_GETPARAMETERTYPE:
        return fromUInt(index < kCount ? kParameters[index].type : FFUInt32{FF_FAIL});
    case FF_GETPARAMETERDEFAULT:
        if (index == 0)
            return fromFloat(0.5f);
        return index < kCount ? fromPointer(index == 1 ? kDefaultCaption : "") : fromUInt(FF_FAIL);
    case FF_GET_RANGE: {
        auto* range = static_cast<GetRangeStruct*>(input.PointerValue);
        if (range == nullptr || range->parameterNumber >= kCount)
            return fromUInt(FF_FAIL);
        // The same range is given for all three parameters, and it is narrower than what
        // setParameter accepts: a gain of 5 is stored, 11 is refused.
        range->range = RangeStruct{0.0f, 1.0f};
        return fromUInt(FF_SUCCESS);
    }
    case FF_INSTANTIATEGL:
        // This pointer comes back as the id of later requests. An instance holds no GL objects, so
        // deleting it is all the teardown there is.
        return fromPointer(new Instance);
    case FF_DEINSTANTIATEGL:
        if (instance == nullptr)
            return fromUInt(FF_FAIL);
        delete instance;
        return fromUInt(FF_SUCCESS);
    case FF_SETPARAMETER:
        return setParameter(instance, static_cast<const SetParameterStruct*>(input.PointerValue));
    case FF_GETPARAMETER:
        if (instance == nullptr || index >= kCount)
            return fromUInt(FF_FAIL);
        // The text pointer leads into the instance's own string, so it holds only until that
        // parameter is set again or the instance is deleted.
        return index == 0 ? fromFloat(instance->gain) : fromPointer(instance->texts[index].c_str());
    case FF_GETPARAMETERDISPLAY:
        if (instance == nullptr || index >= kCount)
            return fromUInt(FF_FAIL);
        if (index != 0)
            return fromPointer(instance->texts[index].c_str());
        // Five bytes take in the terminating null.
        std::memcpy(instance->display, "gain", 5);
        return fromPointer(instance->display);
    case FF_PROCESSOPENGL:
        // processFrame uses the instance unchecked, so null has to be turned away here.
        if (instance == nullptr)
            return fromUInt(FF_FAIL);
        return processFrame(instance, static_cast<const ProcessOpenGLStruct*>(input.PointerValue));
    default:
        return fromUInt(FF_FAIL);
    }
}
