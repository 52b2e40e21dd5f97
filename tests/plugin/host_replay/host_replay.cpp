// A host that replays, through plugMain, the call sequence of a Linux VJ program whose FFGL host
// code crashed at startup inside the plugin (it is described here in words; nothing of its code
// is used):
//   - at startup, on the main thread: the identity, the parameter count, and for each parameter
//     its name, type, default, range (with a proper record), FF_GET_PARAM_GROUP with the bare
//     parameter index in place of a record (upper half zero as its Release build leaves it, and
//     stale as its Debug build does), and its visibility;
//   - FF_SET_HOSTINFO and FF_SET_SAMPLERATE (the bits of the float 44100) with no instance;
//   - FF_INSTANTIATEGL with a 1920 x 1080 viewport, then FF_INITIALISE_V2 with the new handle;
//   - in a core context numbered 4.6, every frame: all 15 FF_SETPARAMETERs, changed or not, with
//     values clamped to the range, then FF_PROCESSOPENGL with an RGBA8 input made with
//     glTexStorage2D (LINEAR, CLAMP_TO_BORDER), Width equal to HardwareWidth, the host's
//     framebuffer bound and cleared to transparent black, its own program and vertex array
//     bound, and a GL_INVALID_ENUM of its own pending;
//   - stages whose size changes, with new textures and no FF_RESIZE;
//   - an audio thread that sends FF_SET_BEATINFO to every live instance, tempo infinity until a
//     tempo is found, with no context current, while instances come and go;
//   - and at the end exit(0) while that thread still runs, with instances still live.
// Any answer other than the one a sound plugin gives ends the replay with status 1 and one line.
//
//   host_replay [--wrap edge] [--frames-to DIR]
// --wrap edge gives the input CLAMP_TO_EDGE, as `fractalume render` does; --frames-to writes the
// input picture (input.png) and the first stage's frames of the long-lived instance (0000.png,
// ...) so that they can be compared with the command's.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// clang-format off
#include "host/GlApi.h"
#include <GL/glx.h>
// clang-format on
#include "host/GlContext.h"
#include "host/GlObject.h"
#include "host/Image.h"
#include "host/ImageFile.h"
#include "host/MixedValue.h"
#include "host/PluginLibrary.h"
#include "host/ShaderProgram.h"
#include "tests/plugin/host_replay/ReplayValues.h"

using namespace fractalume;

namespace {

[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "host_replay: %s\n", why.c_str());
    std::exit(1);
}

void check(bool good, const std::string& what) {
    if (!good)
        fail(what);
}

// The union as that program's Debug build (-O0) fills it for a bare index: the index in the low
// half, what the stack held before in the upper half. Both patterns it was seen to leave, in turn.
FFMixed withStaleUpperHalf(FFUInt32 index) {
    const std::uint64_t bits = (index % 2 == 0 ? 0x555500000000 : 0x7fff00000000) | index;
    FFMixed mixed;
    std::memcpy(&mixed, &bits, sizeof mixed);
    return mixed;
}

std::mutex logMutex;
std::vector<std::string> logLines;

void recordLogLine(const char* line) {
    std::lock_guard<std::mutex> lock(logMutex);
    logLines.emplace_back(line);
}

// The host's own list of live instances, which the audio thread copies and walks unlocked. Never
// destroyed: the audio thread still reads it while exit() runs the destructors.
std::mutex liveMutex;
std::vector<FFInstanceID>& liveHandles = *new std::vector<FFInstanceID>();

void addLive(FFInstanceID handle) {
    std::lock_guard<std::mutex> lock(liveMutex);
    liveHandles.push_back(handle);
}

void removeLive(FFInstanceID handle) {
    std::lock_guard<std::mutex> lock(liveMutex);
    liveHandles.erase(std::remove(liveHandles.begin(), liveHandles.end(), handle), liveHandles.end());
}

std::vector<FFInstanceID> liveSnapshot() {
    std::lock_guard<std::mutex> lock(liveMutex);
    return liveHandles;
}

std::atomic<long> beatsSent{0};
std::atomic<long> oddBeatAnswers{0};

void audioThread(const host::PluginLibrary* plugin) {
    float tempo = std::numeric_limits<float>::infinity();
    for (;;) {
        for (FFInstanceID handle : liveSnapshot()) {
            const SetBeatinfoStruct beat{tempo, 0.25f};
            const FFUInt32 answer = plugin->callWithPointer(FF_SET_BEATINFO, &beat, handle).UIntValue;
            if (answer != FF_SUCCESS && answer != FF_FAIL)
                oddBeatAnswers.fetch_add(1);
            beatsSent.fetch_add(1);
        }
        if (beatsSent.load() > 200)
            tempo = 128.0f;
        // An audio buffer of a few hundred samples.
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
}

void startupQueries(const host::PluginLibrary& plugin, std::vector<RangeStruct>& ranges) {
    const auto* info = static_cast<const PluginInfoStruct*>(plugin.callWithUInt(FF_GETINFO, 0).PointerValue);
    check(info != nullptr && std::memcmp(info->PluginUniqueID, "QFM2", 4) == 0, "FF_GETINFO");
    const auto* extended =
        static_cast<const PluginExtendedInfoStruct*>(plugin.callWithUInt(FF_GETEXTENDEDINFO, 0).PointerValue);
    check(extended != nullptr && extended->Description != nullptr, "FF_GETEXTENDEDINFO");
    const FFUInt32 count = plugin.callWithUInt(FF_GETNUMPARAMETERS, 0).UIntValue;
    check(count == kReplayParameterCount, "FF_GETNUMPARAMETERS answered " + std::to_string(count));
    for (FFUInt32 index = 0; index < count; ++index) {
        const std::string which = " of parameter " + std::to_string(index);
        check(plugin.callWithUInt(FF_GETPARAMETERNAME, index).PointerValue != nullptr, "name" + which);
        check(plugin.callWithUInt(FF_GETPARAMETERTYPE, index).UIntValue == FF_TYPE_STANDARD, "type" + which);
        const float defaultValue = host::floatFromMixed(plugin.callWithUInt(FF_GETPARAMETERDEFAULT, index));
        check(defaultValue >= 0.0f && defaultValue <= 1.0f, "default" + which);
        GetRangeStruct range{index, {0.0f, 0.0f}};
        check(plugin.callWithPointer(FF_GET_RANGE, &range).UIntValue == FF_SUCCESS, "range" + which);
        ranges.push_back(range.range);
        // The bare index where a GetStringStruct belongs: its Release build zeroes the upper half,
        // its Debug build leaves stale bits there.
        check(plugin.callWithUInt(FF_GET_PARAM_GROUP, index).UIntValue == FF_FAIL, "group with the bare index" + which);
        check(plugin.call(FF_GET_PARAM_GROUP, withStaleUpperHalf(index)).UIntValue == FF_FAIL,
              "group with the bare index under stale bits" + which);
        check(plugin.callWithUInt(FF_GET_PARAMETER_VISIBILITY, index).UIntValue == FF_TRUE, "visibility" + which);
    }
    const SetHostinfoStruct hostInfo{"replay", "1.0"};
    check(plugin.callWithPointer(FF_SET_HOSTINFO, &hostInfo).UIntValue == FF_FAIL, "FF_SET_HOSTINFO with no instance");
    check(plugin.call(FF_SET_SAMPLERATE, host::mixedFromFloat(44100.0f)).UIntValue == FF_FAIL,
          "FF_SET_SAMPLERATE with no instance");
}

FFInstanceID instantiate(const host::PluginLibrary& plugin) {
    const FFGLViewportStruct viewport{0, 0, 1920, 1080};
    const FFMixed answer = plugin.callWithPointer(FF_INSTANTIATEGL, &viewport);
    check(answer.UIntValue != FF_FAIL && answer.PointerValue != nullptr, "FF_INSTANTIATEGL");
    check(plugin.callWithUInt(FF_INITIALISE_V2, 0, answer.PointerValue).UIntValue == FF_SUCCESS,
          "FF_INITIALISE_V2 after the instance");
    addLive(answer.PointerValue);
    return answer.PointerValue;
}

void deinstantiate(const host::PluginLibrary& plugin, FFInstanceID handle) {
    removeLive(handle);
    check(plugin.callWithUInt(FF_DEINSTANTIATEGL, 0, handle).UIntValue == FF_SUCCESS, "FF_DEINSTANTIATEGL");
}

using TexStorage2D = void (*)(GLenum target, GLsizei levels, GLenum format, GLsizei width, GLsizei height);

// The host's input for a stage: immutable storage, as that program makes it.
host::TextureName makeInput(const host::Image& picture, GLint wrap) {
    static const auto texStorage2D =
        reinterpret_cast<TexStorage2D>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glTexStorage2D")));
    check(texStorage2D != nullptr, "no glTexStorage2D");
    host::TextureName texture = host::genTexture();
    glBindTexture(GL_TEXTURE_2D, texture.get());
    texStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, picture.width(), picture.height());
    const host::Image bottomFirst = picture.flippedVertically();
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, picture.width(), picture.height(), GL_RGBA, GL_UNSIGNED_BYTE,
                    bottomFirst.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

struct Stage {
    int width;
    int height;
    int frames;
};

const Stage kStages[] = {{kReplayWidth, kReplayHeight, kReplayFrames}, {96, 54, 4}, {128, 72, 4}, {80, 80, 3}};

const char* const kHostVertex =
    "#version 150\nin vec2 aCorner;\nvoid main() { gl_Position = vec4(aCorner, 0.0, 1.0); }\n";
const char* const kHostFragment = "#version 150\nout vec4 colour;\nvoid main() { colour = vec4(1.0); }\n";

class Frames {
public:
    Frames(const host::PluginLibrary& plugin, const std::vector<RangeStruct>& ranges)
        : plugin_(plugin), ranges_(ranges) {
        auto program = host::ShaderProgram::build(kHostVertex, kHostFragment, {{0, "aCorner"}});
        check(program.ok(), "the host's own program");
        program_.emplace(std::move(program.value()));
        vertexArray_ = host::genVertexArray();
    }

    // One frame of `handle` into `framebuffer`, as that program sends it; the picture read back.
    host::Image frame(FFInstanceID handle, GLuint input, GLuint framebuffer, const Stage& stage) {
        for (FFUInt32 index = 0; index < kReplayParameterCount; ++index) {
            const float value = std::clamp(kReplayValues[index], ranges_[index].min, ranges_[index].max);
            SetParameterStruct change{};
            change.ParameterNumber = index;
            change.NewParameterValue = host::mixedFromFloat(value);
            check(plugin_.callWithPointer(FF_SETPARAMETER, &change, handle).UIntValue == FF_SUCCESS,
                  "FF_SETPARAMETER " + std::to_string(index));
        }
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glViewport(0, 0, stage.width, stage.height);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glUseProgram(program_->name());
        glBindVertexArray(vertexArray_.get());
        glEnable(GL_NONE);  // the host's own error, left pending
        FFGLTextureStruct texture{static_cast<FFUInt32>(stage.width), static_cast<FFUInt32>(stage.height),
                                  static_cast<FFUInt32>(stage.width), static_cast<FFUInt32>(stage.height), input};
        FFGLTextureStruct* textures[1] = {&texture};
        ProcessOpenGLStruct record{1, textures, framebuffer};
        check(plugin_.callWithPointer(FF_PROCESSOPENGL, &record, handle).UIntValue == FF_SUCCESS, "FF_PROCESSOPENGL");
        check(glGetError() == GL_INVALID_ENUM, "the host's pending GL_INVALID_ENUM did not survive the frame");
        check(glGetError() == GL_NO_ERROR, "the frame left a GL error of its own");
        GLint bound = 0;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
        check(bound == static_cast<GLint>(framebuffer), "the frame did not give the host's framebuffer back");

        host::Image bottomFirst(stage.width, stage.height);
        glReadPixels(0, 0, stage.width, stage.height, GL_RGBA, GL_UNSIGNED_BYTE, bottomFirst.data());
        return bottomFirst.flippedVertically();
    }

private:
    const host::PluginLibrary& plugin_;
    const std::vector<RangeStruct>& ranges_;
    std::optional<host::ShaderProgram> program_;
    host::VertexArrayName vertexArray_;
};

void writePng(const host::Image& image, const std::string& path) {
    const host::Outcome saved = host::savePng(image, path);
    check(saved.ok(), "cannot write " + path + ": " + saved.error());
}

}  // namespace

int main(int argc, char** argv) {
    GLint wrap = GL_CLAMP_TO_BORDER;
    std::string framesTo;
    for (int at = 1; at < argc; ++at) {
        const std::string argument = argv[at];
        if (argument == "--wrap" && at + 1 < argc && std::string(argv[at + 1]) == "edge") {
            wrap = GL_CLAMP_TO_EDGE;
            ++at;
        } else if (argument == "--frames-to" && at + 1 < argc) {
            framesTo = argv[++at];
        } else {
            fail("usage: host_replay [--wrap edge] [--frames-to DIR]");
        }
    }

    auto library = host::PluginLibrary::open(FRACTALUME_PLUGIN);
    check(library.ok(), library.ok() ? "" : library.error());
    const host::PluginLibrary& plugin = library.value();
    plugin.setLogCallback(recordLogLine);
    std::vector<RangeStruct> ranges;
    startupQueries(plugin, ranges);

    // Mesa numbers the core context 4.6, as that program asks for.
    setenv("MESA_GL_VERSION_OVERRIDE", "4.6", 1);
    host::GlContextOptions options;
    options.profile = host::GlProfile::Core;
    auto context = host::GlContext::create(options);
    check(context.ok(), context.ok() ? "" : context.error());
    check(context.value().version().rfind("4.6", 0) == 0, "the context is " + context.value().version());

    std::thread(audioThread, &plugin).detach();

    const FFInstanceID longLived = instantiate(plugin);
    Frames frames(plugin, ranges);
    int stageNumber = 0;
    for (const Stage& stage : kStages) {
        const host::Image picture = replayPicture(stage.width, stage.height);
        const host::TextureName input = makeInput(picture, wrap);
        host::TextureName colour = host::genTexture();
        glBindTexture(GL_TEXTURE_2D, colour.get());
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, stage.width, stage.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glBindTexture(GL_TEXTURE_2D, 0);
        host::FramebufferName framebuffer = host::genFramebuffer();
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer.get());
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour.get(), 0);
        check(glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE, "the host's framebuffer");
        if (stageNumber == 0 && !framesTo.empty())
            writePng(picture, framesTo + "/input.png");

        // An instance that lives for this stage only, beside the long-lived one.
        const FFInstanceID passing = instantiate(plugin);
        for (int number = 0; number < stage.frames; ++number) {
            const host::Image shown = frames.frame(longLived, input.get(), framebuffer.get(), stage);
            if (stageNumber == 0 && !framesTo.empty()) {
                char name[32];
                std::snprintf(name, sizeof name, "/%04d.png", number);
                writePng(shown, framesTo + name);
            }
            frames.frame(passing, input.get(), framebuffer.get(), stage);
        }
        // The last stage's instance stays: the program quits with it still live.
        if (stageNumber + 1 < static_cast<int>(std::size(kStages)))
            deinstantiate(plugin, passing);
        ++stageNumber;
    }

    while (beatsSent.load() < 50)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    check(oddBeatAnswers.load() == 0, "FF_SET_BEATINFO answered neither FF_SUCCESS nor FF_FAIL");
    {
        std::lock_guard<std::mutex> lock(logMutex);
        for (const std::string& line : logLines)
            std::fprintf(stderr, "plugin log: %s\n", line.c_str());
        check(logLines.empty(), "the plugin logged during a sound session");
    }
    std::printf("host_replay: %ld beats sent, quitting with the audio thread running\n", beatsSent.load());
    std::fflush(stdout);
    // As that program quits: no FF_DEINSTANTIATEGL, no unload, the audio thread still sending.
    std::exit(0);
}
