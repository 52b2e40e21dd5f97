// libFuzzer target: each input is a script of plugMain calls made the way a careless host might
// make them. Any function code, any index and any float bits reach the plugin; pointers are
// always real records of the kind the code takes (or null); instance handles are live ones, null,
// ones already deinstantiated, or a block the plugin never made; and frames run in a real GL
// context at viewports of 0 to 64 pixels, into a complete or an incomplete host framebuffer.
//
// Besides the sanitizers, these are checked on every call: a parameter display text is
// NUL-terminated within its 16 bytes; a frame leaves the host's framebuffer bound with program 0,
// vertex array 0 and texture unit 0 active (whether it succeeded or not); a frame into an
// incomplete framebuffer, and a refused frame, leave no GL error behind; and a request to a
// handle that is not a live instance answers FF_FAIL.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "host/Framebuffer.h"
#include "host/GlApi.h"
#include "host/GlContext.h"
#include "host/MixedValue.h"
#include "host/PluginLibrary.h"
#include "host/Texture.h"
#include "sdk/ffgl/FFGL.h"

using namespace fractalume;

namespace {

constexpr int kTargetSize = 64;
constexpr size_t kMaxLiveInstances = 6;
constexpr int kMaxCallsPerInput = 64;

struct Session {
    std::optional<host::GlContext> context;
    std::optional<host::PluginLibrary> plugin;
    std::optional<host::Texture> input;
    std::optional<host::Framebuffer> output;
    // A framebuffer object with nothing attached: no frame can draw into it.
    host::FramebufferName incomplete;
};
Session* session = nullptr;

// What the run reached, printed at exit for the reliability figures.
struct Tally {
    unsigned long instancesMade = 0;
    unsigned long framesDrawn = 0;
    unsigned long framesRefused = 0;
};
Tally tally;

void printTally() {
    std::fprintf(stderr, "plugmain_fuzzer: %lu instances made, %lu frames drawn, %lu frames refused\n",
                 tally.instancesMade, tally.framesDrawn, tally.framesRefused);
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

class Script {
public:
    explicit Script(FuzzedDataProvider& data) : data_(data) {}
    ~Script() {
        // Whatever the input left alive ends here, so that inputs do not depend on each other.
        for (FFInstanceID instance : live_)
            call(FF_DEINSTANTIATEGL, host::mixedFromUInt(0), instance);
        call(FF_DEINITIALISE, host::mixedFromUInt(0), nullptr);
    }

    void run() {
        for (int step = 0; step < kMaxCallsPerInput && data_.remaining_bytes() > 0; ++step) {
            switch (data_.ConsumeIntegralInRange<int>(0, 10)) {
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
            default:
                logCallback();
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
    // or one the plugin never made.
    FFInstanceID staleHandle() {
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
        FFGLTextureStruct texture{kTargetSize, kTargetSize, kTargetSize, kTargetSize, session->input->name()};
        FFGLTextureStruct* textures[1] = {&texture};
        ProcessOpenGLStruct frame{1, textures, session->output->name()};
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
        if (host::bitsOfMixed(made) == FF_FAIL || made.PointerValue == nullptr)
            return;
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
            return session->output->colorTexture().name();
        case 5:
            return data_.ConsumeIntegralInRange<FFGLuint>(1, 64);
        default:
            return session->input->name();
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
                                       : target == 4 ? session->incomplete.get()
                                                     : session->output->name();
        ProcessOpenGLStruct record{data_.ConsumeIntegralInRange<FFUInt32>(1, 4) % 4,
                                   data_.ConsumeIntegralInRange<int>(0, 9) == 9 ? nullptr : pointers,
                                   data_.ConsumeBool() ? data_.ConsumeIntegral<FFGLuint>() : hostFramebuffer};
        glBindFramebuffer(GL_FRAMEBUFFER, hostFramebuffer);
        glViewport(x, y, width, height);
        while (glGetError() != GL_NO_ERROR) {
        }

        const bool nullRecord = data_.ConsumeIntegralInRange<int>(0, 15) == 15;
        const FFMixed answer = call(FF_PROCESSOPENGL, host::mixedFromPointer(nullRecord ? nullptr : &record), instance);
        const bool drawn = host::bitsOfMixed(answer) == FF_SUCCESS;
        ++(drawn ? tally.framesDrawn : tally.framesRefused);
        if (drawn && target == 4 && width > 0 && height > 0)
            fail("a frame into an incomplete framebuffer answered success");
        if (!drawn && glGetError() != GL_NO_ERROR)
            fail("a refused frame left a GL error behind");

        GLint framebuffer = -1, program = -1, vertexArray = -1, unit = -1;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray);
        glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
        if (static_cast<GLuint>(framebuffer) != hostFramebuffer)
            fail("a frame changed the host's framebuffer binding");
        if (program != 0 || vertexArray != 0 || unit != GL_TEXTURE0)
            fail("a frame left a program, a vertex array or another texture unit active");
        while (glGetError() != GL_NO_ERROR) {
        }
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
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    session = new Session;
    auto context = host::GlContext::create();
    if (!context)
        fail(context.error().c_str());
    session->context.emplace(std::move(context).value());
    auto plugin = host::PluginLibrary::open(FRACTALUME_PLUGIN);
    if (!plugin)
        fail(plugin.error().c_str());
    session->plugin.emplace(std::move(plugin).value());

    std::vector<unsigned char> pixels(kTargetSize * kTargetSize * 4);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<unsigned char>(i * 37u);
    auto input = host::Texture::create(kTargetSize, kTargetSize, host::PixelFormat::RGBA8, pixels.data());
    if (!input)
        fail(input.error().c_str());
    session->input.emplace(std::move(input).value());
    auto output = host::Framebuffer::create(kTargetSize, kTargetSize);
    if (!output)
        fail(output.error().c_str());
    session->output.emplace(std::move(output).value());
    session->incomplete = host::genFramebuffer();
    std::atexit(printTally);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    FuzzedDataProvider data(bytes, size);
    Script script(data);
    script.run();
    return 0;
}
