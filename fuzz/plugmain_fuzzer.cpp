// libFuzzer target: each input is a script of plugMain calls made the way a careless host might
// make them. Any function code, any index and any float bits reach the plugin; pointers are
// always real records of the kind the code takes (or null); instance handles are live ones, null,
// ones already deinstantiated, or a block the plugin never made; and frames run in a real GL
// context at viewports of 0 to 64 pixels, into a complete or an incomplete host framebuffer. A
// script can switch between a compatibility and a core-profile context, and can make the driver
// refuse one of the plugin's shaders: Mesa's shader replacement (MESA_SHADER_READ_PATH, set up
// before the first shader is compiled) compiles a broken text in its place. The FF_FAIL answer
// of a refused instantiation is then kept as a handle, the way a careless host keeps it.
//
// Besides the sanitizers, these are checked on every call: a parameter display text is
// NUL-terminated within its 16 bytes; a frame leaves the host's framebuffer bound with program 0,
// vertex array 0 and texture unit 0 active (whether it succeeded or not); a frame into an
// incomplete framebuffer, and a refused frame, leave no GL error behind; and a request to a
// handle that is not a live instance answers FF_FAIL.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/Framebuffer.h"
#include "host/GlApi.h"
#include "host/GlContext.h"
#include "host/GlErrors.h"
#include "host/GlStateSnapshot.h"
#include "host/MixedValue.h"
#include "host/PluginLibrary.h"
#include "host/Texture.h"
#include "sdk/ffgl/FFGL.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/ScratchFolder.h"

using namespace fractalume;

namespace {

constexpr int kTargetSize = 64;
constexpr size_t kMaxLiveInstances = 6;
constexpr int kMaxCallsPerInput = 64;

// A GL context with the host's input picture and output framebuffers made in it.
struct HostContext {
    std::optional<host::GlContext> context;
    std::optional<host::Texture> input;
    std::optional<host::Framebuffer> output;
    // A framebuffer object with nothing attached: no frame can draw into it.
    host::FramebufferName incomplete;
};

enum class Dialect { Glsl120, Glsl150 };
enum class ShaderKind { QuadVertex, EffectFragment, CopyFragment };

struct Session {
    HostContext profiles[2];  // compatibility, core
    HostContext* current = nullptr;
    Dialect dialect = Dialect::Glsl120;
    std::optional<host::PluginLibrary> plugin;
    // Made before the first shader is compiled, and removed at exit.
    std::optional<test_support::MesaShaderFolders> shaders;
    // The name Mesa gives each source the plugin compiles: a replacement must have the same.
    std::map<std::pair<Dialect, ShaderKind>, std::string> sourceNames;
};
Session* session = nullptr;

// What the run reached, printed at exit for the reliability figures.
struct Tally {
    unsigned long instancesMade = 0;
    unsigned long framesDrawn = 0;
    unsigned long framesRefused = 0;
    unsigned long instancesRefused = 0;
    unsigned long refusedWithAShaderReplaced = 0;
    unsigned long switchesToCore = 0;
};
Tally tally;

void printTally() {
    std::fprintf(stderr,
                 "plugmain_fuzzer: %lu instances made, %lu refused (%lu with a shader replaced), %lu frames drawn, "
                 "%lu frames refused, %lu switches to a core profile\n",
                 tally.instancesMade, tally.instancesRefused, tally.refusedWithAShaderReplaced, tally.framesDrawn,
                 tally.framesRefused, tally.switchesToCore);
    session->shaders.reset();
}

void fail(const char* what) {
    std::fprintf(stderr, "plugmain_fuzzer: %s\n", what);
    std::abort();
}

void ignoreLog(const char*) {}

FFMixed call(FFUInt32 code, FFMixed input, FFInstanceID instance) {
    return session->plugin->plugMain()(code, input, instance);
}

// Any 32 bits, with NaNs, infinities, denormals, huge values and the usual range all likely.
float anyFloat(FuzzedDataProvider& data) {
    switch (data.ConsumeIntegralInRange<int>(0, 3)) {
    case 0: {
        const FFUInt32 bits = data.ConsumeIntegral<FFUInt32>();
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    case 1:
        return data.ConsumeFloatingPointInRange<float>(0.0f, 1.0f);
    case 2:
        return data.ConsumeFloatingPoint<float>();
    default: {
        static const float special[] = {0.0f,
                                        -0.0f,
                                        1.0f,
                                        -1.0f,
                                        0.5f,
                                        1e-45f,
                                        3.4e38f,
                                        -3.4e38f,
                                        1e9f,
                                        __builtin_inff(),
                                        -__builtin_inff(),
                                        __builtin_nanf("")};
        return special[data.ConsumeIntegralInRange<size_t>(0, sizeof special / sizeof special[0] - 1)];
    }
    }
}

// Mostly a declared index, sometimes any 32 bits.
FFUInt32 anyIndex(FuzzedDataProvider& data) {
    return data.ConsumeBool() ? data.ConsumeIntegralInRange<FFUInt32>(0, 16) : data.ConsumeIntegral<FFUInt32>();
}

void makeCurrent(int profile) {
    session->current = &session->profiles[profile];
    session->dialect = profile == 1 ? Dialect::Glsl150 : Dialect::Glsl120;
    if (!session->current->context->makeCurrent())
        fail("cannot make a context current");
}

void removeReplacements() {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(session->shaders->replacement(), ignored))
        std::filesystem::remove(entry.path(), ignored);
}

class Script {
public:
    explicit Script(FuzzedDataProvider& data) : data_(data) { makeCurrent(0); }
    ~Script() {
        // Whatever the input left alive ends here, so that inputs do not depend on each other.
        deinstantiateAll();
        call(FF_DEINITIALISE, host::mixedFromUInt(0), nullptr);
        removeReplacements();
    }

    void run() {
        for (int step = 0; step < kMaxCallsPerInput && data_.remaining_bytes() > 0; ++step) {
            switch (data_.ConsumeIntegralInRange<int>(0, 12)) {
            case 0:
                instantiate();
                break;
            case 1:
                deinstantiate();
                break;
            case 2:
            case 3:
                frame();
                break;
            case 4:
                setParameter();
                break;
            case 5:
                readParameter();
                break;
            case 6:
                anyRequest();
                break;
            case 7:
                setTime();
                break;
            case 8:
                lifecycle();
                break;
            case 9:
                staleRequest();
                break;
            case 10:
                logCallback();
                break;
            case 11:
                switchProfile();
                break;
            default:
                refuseShader();
                break;
            }
        }
    }

private:
    // One of the live instances, or null, or now and then a handle that is no live instance.
    // Choices are laid out so that an input that has run out of bytes (every value then reads as
    // its minimum) makes the ordinary, valid call.
    FFInstanceID anyInstance() {
        if (live_.empty())
            return data_.ConsumeIntegralInRange<int>(0, 7) == 7 ? staleHandle() : nullptr;
        const size_t which = data_.ConsumeIntegralInRange<size_t>(0, live_.size() + 1);
        if (which < live_.size())
            return live_[which];
        return which == live_.size() ? nullptr : staleHandle();
    }

    bool isLive(FFInstanceID handle) const { return std::find(live_.begin(), live_.end(), handle) != live_.end(); }

    // A handle deinstantiated earlier in this input (unless its address was handed out again),
    // the FF_FAIL answer of a refused instantiation, or one the plugin never made.
    FFInstanceID staleHandle() {
        if (keptFailure_ && data_.ConsumeIntegralInRange<int>(0, 3) == 3)
            return *keptFailure_;
        if (!released_.empty() && data_.ConsumeBool()) {
            const FFInstanceID handle = released_[data_.ConsumeIntegralInRange<size_t>(0, released_.size() - 1)];
            if (!isLive(handle))
                return handle;
        }
        return neverMade_;
    }

    // Every instance request with a handle that is no live instance must answer FF_FAIL.
    void staleRequest() {
        static const FFUInt32 codes[] = {FF_GETPARAMETERDISPLAY, FF_SETPARAMETER,    FF_GETPARAMETER, FF_GETINPUTSTATUS,
                                         FF_PROCESSOPENGL,       FF_DEINSTANTIATEGL, FF_SETTIME,      FF_CONNECT,
                                         FF_DISCONNECT,          FF_RESIZE,          FF_SET_BEATINFO, FF_SET_HOSTINFO,
                                         FF_SET_SAMPLERATE};
        const FFUInt32 code = codes[data_.ConsumeIntegralInRange<size_t>(0, sizeof codes / sizeof codes[0] - 1)];
        const FFInstanceID handle = staleHandle();
        SetParameterStruct parameter{anyIndex(data_), host::mixedFromFloat(anyFloat(data_))};
        FFGLViewportStruct viewport = anyViewport();
        double seconds = 1.0;
        SetBeatinfoStruct beat{120.0f, 0.0f};
        SetHostinfoStruct hostInfo{"fuzz", "1"};
        FFGLTextureStruct texture{kTargetSize, kTargetSize, kTargetSize, kTargetSize, session->current->input->name()};
        FFGLTextureStruct* textures[1] = {&texture};
        ProcessOpenGLStruct frame{1, textures, session->current->output->name()};
        FFMixed input = host::mixedFromUInt(anyIndex(data_));
        switch (code) {
        case FF_SETPARAMETER:
            input = host::mixedFromPointer(&parameter);
            break;
        case FF_PROCESSOPENGL:
            input = host::mixedFromPointer(&frame);
            break;
        case FF_SETTIME:
            input = host::mixedFromPointer(&seconds);
            break;
        case FF_RESIZE:
            input = host::mixedFromPointer(&viewport);
            break;
        case FF_SET_BEATINFO:
            input = host::mixedFromPointer(&beat);
            break;
        case FF_SET_HOSTINFO:
            input = host::mixedFromPointer(&hostInfo);
            break;
        default:
            break;
        }
        if (host::bitsOfMixed(call(code, input, handle)) != FF_FAIL)
            fail("a handle that is no live instance was answered");
        if (std::find_if(std::begin(neverMade_), std::end(neverMade_), [](unsigned char b) { return b != 0; }) !=
            std::end(neverMade_)) {
            fail("the plugin wrote into memory it never made");
        }
    }

    FFGLViewportStruct anyViewport() {
        if (data_.ConsumeBool()) {
            return {data_.ConsumeIntegralInRange<FFGLuint>(0, 8), data_.ConsumeIntegralInRange<FFGLuint>(0, 8),
                    data_.ConsumeIntegralInRange<FFGLuint>(0, kTargetSize),
                    data_.ConsumeIntegralInRange<FFGLuint>(0, kTargetSize)};
        }
        return {data_.ConsumeIntegral<FFGLuint>(), data_.ConsumeIntegral<FFGLuint>(), data_.ConsumeIntegral<FFGLuint>(),
                data_.ConsumeIntegral<FFGLuint>()};
    }

    void remember(FFMixed made) {
        if (host::bitsOfMixed(made) == FF_FAIL || made.PointerValue == nullptr) {
            ++tally.instancesRefused;
            if (refusing_ == session->dialect)
                ++tally.refusedWithAShaderReplaced;
            // Some hosts keep whatever FF_INSTANTIATEGL answered as the instance handle.
            keptFailure_ = made.PointerValue;
            return;
        }
        live_.push_back(made.PointerValue);
        ++tally.instancesMade;
    }

    void instantiate() {
        if (live_.size() >= kMaxLiveInstances)
            return;
        const FFGLViewportStruct viewport = anyViewport();
        const bool withViewport = data_.ConsumeIntegralInRange<int>(0, 9) != 9;
        remember(call(FF_INSTANTIATEGL, host::mixedFromPointer(withViewport ? &viewport : nullptr), nullptr));
    }

    void deinstantiateAll() {
        for (FFInstanceID instance : live_) {
            call(FF_DEINSTANTIATEGL, host::mixedFromUInt(0), instance);
            released_.push_back(instance);
        }
        live_.clear();
    }

    // A host that moves to another context first lets go of the instances made in the old one.
    void switchProfile() {
        deinstantiateAll();
        const int profile = data_.ConsumeBool() ? 1 : 0;
        if (profile == 1 && session->dialect != Dialect::Glsl150)
            ++tally.switchesToCore;
        makeCurrent(profile);
    }

    // From now on the driver refuses one of the plugin's shaders in this context's dialect (it
    // does not compile, or its program does not link), or compiles all of them again.
    void refuseShader() {
        const int which = data_.ConsumeIntegralInRange<int>(0, 3);
        if (which == 3) {
            removeReplacements();
            refusing_.reset();
            return;
        }
        const char* version = session->dialect == Dialect::Glsl150 ? "150" : "120";
        const auto name = session->sourceNames.find({session->dialect, static_cast<ShaderKind>(which)});
        if (name == session->sourceNames.end())
            return;
        std::ofstream(session->shaders->replacement() / name->second)
            << "\n#version " << version << (data_.ConsumeBool() ? "\nnot a shader;\n" : "\nvoid helper() {}\n");
        refusing_ = session->dialect;
    }

    void deinstantiate() {
        if (live_.empty()) {
            call(FF_DEINSTANTIATEGL, host::mixedFromUInt(0), nullptr);
            return;
        }
        const size_t which = data_.ConsumeIntegralInRange<size_t>(0, live_.size() - 1);
        call(FF_DEINSTANTIATEGL, host::mixedFromUInt(data_.ConsumeIntegral<FFUInt32>()), live_[which]);
        released_.push_back(live_[which]);
        live_.erase(live_.begin() + static_cast<std::ptrdiff_t>(which));
    }

    // A host texture: the input picture, nothing, the output's own colour texture, or a name
    // nobody made.
    FFGLuint anyTextureName() {
        switch (data_.ConsumeIntegralInRange<int>(0, 5)) {
        case 3:
            return 0;
        case 4:
            return session->current->output->colorTexture().name();
        case 5:
            return data_.ConsumeIntegralInRange<FFGLuint>(1, 64);
        default:
            return session->current->input->name();
        }
    }

    void frame() {
        const FFInstanceID instance = anyInstance();
        const GLsizei width = kTargetSize - data_.ConsumeIntegralInRange<GLsizei>(0, kTargetSize);
        const GLsizei height = kTargetSize - data_.ConsumeIntegralInRange<GLsizei>(0, kTargetSize);
        const GLint x = data_.ConsumeIntegralInRange<GLint>(0, kTargetSize - width);
        const GLint y = data_.ConsumeIntegralInRange<GLint>(0, kTargetSize - height);

        FFGLTextureStruct textures[3];
        FFGLTextureStruct* pointers[3];
        for (int i = 0; i < 3; ++i) {
            textures[i] = {kTargetSize, kTargetSize, kTargetSize, kTargetSize, anyTextureName()};
            if (data_.ConsumeIntegralInRange<int>(0, 3) == 3) {
                textures[i].Width = data_.ConsumeIntegral<FFUInt32>();
                textures[i].Height = data_.ConsumeIntegral<FFUInt32>();
                textures[i].HardwareWidth = data_.ConsumeIntegral<FFUInt32>();
                textures[i].HardwareHeight = data_.ConsumeIntegral<FFUInt32>();
            }
            pointers[i] = data_.ConsumeIntegralInRange<int>(0, 7) == 7 ? nullptr : &textures[i];
        }
        const int target = data_.ConsumeIntegralInRange<int>(0, 5);
        const GLuint hostFramebuffer = target == 5   ? 0
                                       : target == 4 ? session->current->incomplete.get()
                                                     : session->current->output->name();
        ProcessOpenGLStruct record{data_.ConsumeIntegralInRange<FFUInt32>(1, 4) % 4,
                                   data_.ConsumeIntegralInRange<int>(0, 9) == 9 ? nullptr : pointers,
                                   data_.ConsumeBool() ? data_.ConsumeIntegral<FFGLuint>() : hostFramebuffer};
        glBindFramebuffer(GL_FRAMEBUFFER, hostFramebuffer);
        glViewport(x, y, width, height);
        host::clearGlErrors();
        // A viewport GL refused leaves the one before: the frame must hand back what the host had.
        const std::array<GLint, 4> viewport = host::GlStateSnapshot::now().viewport;
        const host::PixelRect hostViewport{viewport[0], viewport[1], viewport[2], viewport[3]};

        const bool nullRecord = data_.ConsumeIntegralInRange<int>(0, 15) == 15;
        const FFMixed answer = call(FF_PROCESSOPENGL, host::mixedFromPointer(nullRecord ? nullptr : &record), instance);
        const bool drawn = host::bitsOfMixed(answer) == FF_SUCCESS;
        ++(drawn ? tally.framesDrawn : tally.framesRefused);
        if (drawn && target == 4 && width > 0 && height > 0)
            fail("a frame into an incomplete framebuffer answered success");
        if (!drawn && glGetError() != GL_NO_ERROR)
            fail("a refused frame left a GL error behind");

        const std::string broken =
            host::brokenTerms(host::frameExitTerms(host::GlStateSnapshot::now(), hostFramebuffer, hostViewport));
        if (!broken.empty())
            fail(("a frame broke the host's GL state: " + broken).c_str());
        host::clearGlErrors();
    }

    void setParameter() {
        SetParameterStruct request{anyIndex(data_), host::mixedFromFloat(anyFloat(data_))};
        if (data_.ConsumeIntegralInRange<int>(0, 7) == 7) {
            // The upper half of the value is not part of a float parameter; set it anyway.
            const std::uint64_t bits = data_.ConsumeIntegral<std::uint64_t>();
            std::memcpy(&request.NewParameterValue, &bits, sizeof bits);
        }
        const bool nullRecord = data_.ConsumeIntegralInRange<int>(0, 15) == 15;
        call(FF_SETPARAMETER, host::mixedFromPointer(nullRecord ? nullptr : &request), anyInstance());
    }

    void readParameter() {
        const FFInstanceID instance = anyInstance();
        const FFUInt32 index = anyIndex(data_);
        call(FF_GETPARAMETER, host::mixedFromUInt(index), instance);
        const FFMixed display = call(FF_GETPARAMETERDISPLAY, host::mixedFromUInt(index), instance);
        if (host::bitsOfMixed(display) != FF_FAIL && display.PointerValue != nullptr &&
            std::memchr(display.PointerValue, '\0', 16) == nullptr) {
            fail("a parameter display text has no NUL within 16 bytes");
        }
    }

    void setTime() {
        double seconds;
        const std::uint64_t bits = data_.ConsumeIntegral<std::uint64_t>();
        std::memcpy(&seconds, &bits, sizeof seconds);
        const bool nullRecord = data_.ConsumeIntegralInRange<int>(0, 3) == 3;
        call(FF_SETTIME, host::mixedFromPointer(nullRecord ? nullptr : &seconds), anyInstance());
    }

    void lifecycle() {
        call(data_.ConsumeBool() ? FF_INITIALISE_V2 : FF_DEINITIALISE,
             host::mixedFromUInt(data_.ConsumeIntegral<FFUInt32>()), anyInstance());
    }

    void logCallback() { session->plugin->setLogCallback(data_.ConsumeBool() ? ignoreLog : nullptr); }

    // Any code at all, with the record that code takes (random contents) or null.
    void anyRequest() {
        const FFUInt32 code =
            data_.ConsumeBool() ? data_.ConsumeIntegralInRange<FFUInt32>(0, 60) : data_.ConsumeIntegral<FFUInt32>();
        const FFInstanceID instance = anyInstance();
        const bool nullRecord = data_.ConsumeIntegralInRange<int>(0, 7) == 7;

        FFGLViewportStruct viewport = anyViewport();
        SetParameterStruct parameter{anyIndex(data_), host::mixedFromFloat(anyFloat(data_))};
        double seconds = data_.ConsumeFloatingPoint<double>();
        SetBeatinfoStruct beat{anyFloat(data_), anyFloat(data_)};
        const std::string hostName = data_.ConsumeRandomLengthString(24);
        const std::string hostVersion = data_.ConsumeRandomLengthString(24);
        SetHostinfoStruct hostInfo{data_.ConsumeBool() ? hostName.c_str() : nullptr,
                                   data_.ConsumeBool() ? hostVersion.c_str() : nullptr};
        GetRangeStruct range{anyIndex(data_), {anyFloat(data_), anyFloat(data_)}};
        // A real buffer and a maxToWrite that never exceeds it.
        const size_t bufferSize = data_.ConsumeIntegralInRange<size_t>(0, 40);
        std::vector<char> text(bufferSize + 1, 'x');
        GetStringStruct string{anyIndex(data_),
                               {bufferSize == 0 || data_.ConsumeIntegralInRange<int>(0, 7) == 0 ? nullptr : text.data(),
                                data_.ConsumeIntegralInRange<FFUInt32>(0, static_cast<FFUInt32>(bufferSize))}};
        // Codes that take records this plugin does not handle get a zeroed block.
        alignas(8) unsigned char scratch[256] = {};

        FFMixed input = host::mixedFromUInt(data_.ConsumeBool() ? data_.ConsumeIntegralInRange<FFUInt32>(0, 20)
                                                                : data_.ConsumeIntegral<FFUInt32>());
        const void* record = nullptr;
        switch (code) {
        case FF_SETPARAMETER:
            record = &parameter;
            break;
        case FF_INSTANTIATEGL:
        case FF_RESIZE:
            record = &viewport;
            break;
        case FF_SETTIME:
            record = &seconds;
            break;
        case FF_SET_BEATINFO:
            record = &beat;
            break;
        case FF_SET_HOSTINFO:
            record = &hostInfo;
            break;
        case FF_GET_RANGE:
            record = &range;
            break;
        case FF_GET_PARAM_GROUP:
        case FF_GET_PARAM_DISPLAY_NAME:
            record = &string;
            break;
        case FF_PROCESSOPENGL:
            frame();
            return;
        case FF_DEINSTANTIATEGL:
            deinstantiate();
            return;
        case FF_GET_PARAMETER_ELEMENT_VALUE:
        case FF_SET_PARAMETER_ELEMENT_VALUE:
        case FF_GET_THUMBNAIL:
        case FF_GET_FILE_PARAMETER_EXTENSION:
        case FF_GET_PARAMETER_EVENTS:
        case FF_PROCESSFRAME:
        case FF_PROCESSFRAMECOPY:
        case FF_INSTANTIATE:
        case FF_DEINSTANTIATE:
            record = scratch;
            break;
        default:
            break;
        }
        if (record != nullptr)
            input = host::mixedFromPointer(nullRecord ? nullptr : record);

        if (code == FF_INSTANTIATEGL) {
            if (live_.size() < kMaxLiveInstances)
                remember(call(code, input, nullptr));
            return;
        }
        const FFMixed answer = call(code, input, instance);
        if (record == &string && host::bitsOfMixed(answer) == FF_SUCCESS &&
            std::memchr(text.data(), '\0', string.stringBuffer.maxToWrite) == nullptr) {
            fail("a string answer is not NUL-terminated within maxToWrite");
        }
        if (text[bufferSize] != 'x')
            fail("a string answer wrote past maxToWrite");
    }

    FuzzedDataProvider& data_;
    std::vector<FFInstanceID> live_;
    std::vector<FFInstanceID> released_;
    alignas(16) unsigned char neverMade_[512] = {};
    std::optional<FFInstanceID> keptFailure_;
    // The dialect whose sources have a replacement in place, if any.
    std::optional<Dialect> refusing_;
};

}  // namespace

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void makeHostContext(HostContext& made, host::GlProfile profile) {
    host::GlContextOptions options;
    options.profile = profile;
    auto context = host::GlContext::create(options);
    if (!context)
        fail(context.error().c_str());
    made.context.emplace(std::move(context).value());

    std::vector<unsigned char> pixels(size_t{kTargetSize} * kTargetSize * 4);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<unsigned char>(i * 37u);
    auto input = host::Texture::create(kTargetSize, kTargetSize, host::PixelFormat::RGBA8, pixels.data());
    if (!input)
        fail(input.error().c_str());
    made.input.emplace(std::move(input).value());
    auto output = host::Framebuffer::create(kTargetSize, kTargetSize);
    if (!output)
        fail(output.error().c_str());
    made.output.emplace(std::move(output).value());
    made.incomplete = host::genFramebuffer();
}

// One instance in each context, so that Mesa dumps every source the plugin compiles.
void learnSourceNames() {
    for (int profile = 0; profile < 2; ++profile) {
        makeCurrent(profile);
        const FFGLViewportStruct viewport{0, 0, kTargetSize, kTargetSize};
        const FFMixed made = call(FF_INSTANTIATEGL, host::mixedFromPointer(&viewport), nullptr);
        if (host::bitsOfMixed(made) == FF_FAIL)
            fail("the plugin refused an instance before any shader was replaced");
        call(FF_DEINSTANTIATEGL, host::mixedFromUInt(0), made.PointerValue);
    }
    for (const auto& entry : std::filesystem::directory_iterator(session->shaders->dump())) {
        const std::string name = entry.path().filename().string();
        const std::string text = readFile(entry.path());
        const Dialect dialect = text.find("#version 150") != std::string::npos ? Dialect::Glsl150 : Dialect::Glsl120;
        ShaderKind kind = ShaderKind::CopyFragment;
        if (name.rfind("VS_", 0) == 0)
            kind = ShaderKind::QuadVertex;
        else if (text.find("uFeedback") != std::string::npos)
            kind = ShaderKind::EffectFragment;
        session->sourceNames[{dialect, kind}] = name;
    }
    if (session->sourceNames.size() != 6)
        fail("Mesa did not dump the plugin's six shader sources");
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    session = new Session;
    try {
        session->shaders.emplace();
    } catch (const std::exception& error) {
        fail(error.what());
    }

    makeHostContext(session->profiles[0], host::GlProfile::Compatibility);
    makeHostContext(session->profiles[1], host::GlProfile::Core);
    auto plugin = host::PluginLibrary::open(FRACTALUME_PLUGIN);
    if (!plugin)
        fail(plugin.error().c_str());
    session->plugin.emplace(std::move(plugin).value());
    learnSourceNames();
    // The names are known; dumping every later compile would only cost time.
    test_support::setEnvironmentVariable("MESA_SHADER_DUMP_PATH", std::nullopt);
    std::atexit(printTally);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    FuzzedDataProvider data(bytes, size);
    Script script(data);
    script.run();
    return 0;
}
