// A small FFGL 2 effect that misbehaves the way careless plugins do, written straight against
// the FFGL declarations: it declares three parameters but names only two, leaves its program
// bound and blending enabled after a frame, shrinks the viewport without restoring it, and
// clears the whole host framebuffer instead of only its viewport. `fractalume check` must
// report each of these. With FAULTY_PLUGIN_CRASH=CODE[:HOW] in its environment it also brings its
// process down at the first request of that FFGL code: a write through a null pointer (SIGSEGV,
// the default), `abort` or `exit` (status 3); or, with `hang`, it never answers that request.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "sdk/ffgl/FFGL.h"
#include "tests/support/FixtureAnswers.h"

namespace {

using fractalume::fixture_plugins::fromFloat;
using fractalume::fixture_plugins::fromPointer;
using fractalume::fixture_plugins::fromUInt;
using fractalume::fixture_plugins::sharedAnswer;

constexpr FFUInt32 kDeclaredParameters = 3;  // wrong: only two exist
// Bounds the array accesses below. Index 2 lies within the declared count but not this one, so
// requests about it get FF_FAIL instead of reading past the arrays.
constexpr FFUInt32 kRealParameters = 2;
const char* const kParameterNames[kRealParameters] = {"Gain", "Tint"};

// The name fills its 16 characters with trailing spaces and has no terminating null, hence the
// single characters instead of a string literal.
PluginInfoStruct info = {2,
                         2,
                         {'F', 'L', 'T', 'Y'},
                         {'F', 'a', 'u', 'l', 't', 'y', ' ', 'E', 'f', 'f', 'e', 'c', 't', ' ', ' ', ' '},
                         FF_EFFECT};
PluginExtendedInfoStruct extendedInfo = {1, 0, "A plugin that breaks the rules", "tests", 0, nullptr};

// Made by FF_INSTANTIATEGL and freed by FF_DEINSTANTIATEGL; in between the host holds it as an
// opaque id. The starting values must agree with the 0.5 that FF_GETPARAMETERDEFAULT reports.
struct Instance {
    float values[kRealParameters] = {0.5f, 0.5f};
    GLuint program = 0;
};

float floatFrom(FFMixed mixed) {
    float value;
    std::memcpy(&value, &mixed.UIntValue, sizeof value);
    return value;
}

GLuint makeProgram() {
    const char* vertex = "#version 120\nattribute vec2 aPos;\nvoid main() { gl_Position = vec4(aPos, 0.0, 1.0); }\n";
    const char* fragment = "#version 120\nvoid main() { gl_FragColor = vec4(0.2, 0.4, 0.6, 1.0); }\n";
    const GLuint program = glCreateProgram();
    for (const auto& [type, source] : {std::pair{GL_VERTEX_SHADER, vertex}, std::pair{GL_FRAGMENT_SHADER, fragment}}) {
        const GLuint shader = glCreateShader(type);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
        // Only marks the shader for deletion: GL keeps it while it is attached, so it goes
        // together with the program.
        glDeleteShader(shader);
    }
    glLinkProgram(program);
    return program;
}

FFMixed processFrame(Instance* instance, const ProcessOpenGLStruct* frame) {
    if (frame == nullptr || frame->numInputTextures < 1)
        return fromUInt(FF_FAIL);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    // Nothing is drawn with the program or with blending, and glClear ignores both. They matter
    // only as state the host finds changed afterwards.
    glUseProgram(instance->program);
    glEnable(GL_BLEND);
    // Halves whatever is set: 640x480 becomes 320x240, and a second frame without a reset by the
    // host would make it 160x120.
    glViewport(viewport[0], viewport[1], viewport[2] / 2, viewport[3] / 2);
    glClearColor(instance->values[0], instance->values[1], 0.3f, 1.0f);
    // glClear is not limited by the viewport, so the colour, with the two parameters as red and
    // green, also lands outside the halved area.
    glClear(GL_COLOR_BUFFER_BIT);
    return fromUInt(FF_SUCCESS);
}

// The request FAULTY_PLUGIN_CRASH names ends the process here.
void crashIfAsked(FFUInt32 code) {
    const char* asked = std::getenv("FAULTY_PLUGIN_CRASH");
    if (asked == nullptr || std::strtoul(asked, nullptr, 10) != code)
        return;
    const char* how = std::strchr(asked, ':');
    const std::string way = how ? how + 1 : "segv";
    if (way == "abort")
        std::abort();
    if (way == "exit")
        std::exit(3);
    if (way == "hang")
        for (;;)
            pause();
    volatile int* nowhere = nullptr;
    *nowhere = 1;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) FFMixed plugMain(FFUInt32 code, FFMixed input, FFInstanceID id) {
    crashIfAsked(code);
    auto* instance = static_cast<Instance*>(id);
    if (const std::optional<FFMixed> answer = sharedAnswer(code, input, info, extendedInfo, 0))
        return *answer;
    switch (code) {
    case FF_GETNUMPARAMETERS:
        return fromUInt(kDeclaredParameters);
    case FF_GETPARAMETERNAME:
        return input.UIntValue < kRealParameters ? fromPointer(kParameterNames[input.UIntValue]) : fromUInt(FF_FAIL);
    case FF_GETPARAMETERTYPE:
        return fromUInt(input.UIntValue < kRealParameters ? FFUInt32{FF_TYPE_STANDARD} : FFUInt32{FF_FAIL});
    case FF_GETPARAMETERDEFAULT:
        return input.UIntValue < kRealParameters ? fromFloat(0.5f) : fromUInt(FF_FAIL);
    case FF_GET_RANGE: {
        auto* range = static_cast<GetRangeStruct*>(input.PointerValue);
        if (range == nullptr || range->parameterNumber >= kRealParameters)
            return fromUInt(FF_FAIL);
        range->range = RangeStruct{0.0f, 1.0f};
        return fromUInt(FF_SUCCESS);
    }
    case FF_INSTANTIATEGL: {
        auto* created = new Instance;
        created->program = makeProgram();
        return fromPointer(created);
    }
    case FF_DEINSTANTIATEGL:
        if (instance == nullptr)
            return fromUInt(FF_FAIL);
        glDeleteProgram(instance->program);
        delete instance;
        return fromUInt(FF_SUCCESS);
    case FF_SETPARAMETER: {
        const auto* request = static_cast<const SetParameterStruct*>(input.PointerValue);
        if (instance == nullptr || request == nullptr || request->ParameterNumber >= kRealParameters)
            return fromUInt(FF_FAIL);
        instance->values[request->ParameterNumber] = floatFrom(request->NewParameterValue);
        return fromUInt(FF_SUCCESS);
    }
    case FF_GETPARAMETER:
        if (instance == nullptr || input.UIntValue >= kRealParameters)
            return fromUInt(FF_FAIL);
        return fromFloat(instance->values[input.UIntValue]);
    case FF_GETPARAMETERDISPLAY: {
        static char display[16];
        if (instance == nullptr || input.UIntValue >= kRealParameters)
            return fromUInt(FF_FAIL);
        std::snprintf(display, sizeof display, "%.2f", instance->values[input.UIntValue]);
        return fromPointer(display);
    }
    case FF_PROCESSOPENGL:
        if (instance == nullptr)
            return fromUInt(FF_FAIL);
        return processFrame(instance, static_cast<const ProcessOpenGLStruct*>(input.PointerValue));
    default:
        return fromUInt(FF_FAIL);
    }
}
