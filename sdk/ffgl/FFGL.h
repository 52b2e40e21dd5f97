// The FreeFrame GL 2 binary interface: the scalar types, records, function codes and
// constants that a host and a plugin exchange through plugMain. Layouts are fixed by the
// standard; the static_asserts below pin them for LP64 so that a change can never slip by.
#pragma once

#include <cstddef>
#include <cstdint>

// Each enum below names this as its underlying type, so codes, results and type constants have the
// same width on both sides of the call.
typedef uint32_t FFUInt32;
typedef FFUInt32 FFResult;
typedef void* FFInstanceID;
typedef unsigned int FFGLuint;  // GLuint, without pulling in GL headers

// Nothing in the union records which member is in use; the function code decides that. On LP64,
// storing UIntValue sets only four of the eight bytes, so a reader of PointerValue sees a defined
// value only if the rest was cleared first.
union FFMixed {
    FFUInt32 UIntValue;
    void* PointerValue;
};

// The character arrays have fixed sizes and need not end in a NUL: a 16-character name fills
// PluginName completely. Read them by length, not as C strings.
struct PluginInfoStruct {
    FFUInt32 APIMajorVersion;
    FFUInt32 APIMinorVersion;
    char PluginUniqueID[4];
    char PluginName[16];
    FFUInt32 PluginType;
};

// The two version numbers fill the first 8 bytes, so Description follows without a gap. The data
// size at 24 is followed by 4 bytes of padding, which puts the block pointer at 32.
struct PluginExtendedInfoStruct {
    FFUInt32 PluginMajorVersion;
    FFUInt32 PluginMinorVersion;
    const char* Description;
    const char* About;
    FFUInt32 FreeFrameExtendedDataSize;
    void* FreeFrameExtendedDataBlock;
};

struct SetParameterStruct {
    FFUInt32 ParameterNumber;
    FFMixed NewParameterValue;
};

struct FFGLViewportStruct {
    FFGLuint x;
    FFGLuint y;
    FFGLuint width;
    FFGLuint height;
};

// Width and Height give the part of the texture that holds the picture, the hardware pair its
// allocated size. Sampling has to scale by their ratio: a picture 640 wide in a texture of 1024
// ends at coordinate 0.625.
struct FFGLTextureStruct {
    FFUInt32 Width;
    FFUInt32 Height;
    FFUInt32 HardwareWidth;
    FFUInt32 HardwareHeight;
    FFGLuint Handle;
};

// inputTextures points to an array of pointers, not of records, with numInputTextures entries.
// HostFBO is the framebuffer the result belongs in, so a plugin that binds its own has to return
// to this one.
struct ProcessOpenGLStruct {
    FFUInt32 numInputTextures;
    FFGLTextureStruct** inputTextures;
    FFGLuint HostFBO;
};

struct RangeStruct {
    float min;
    float max;
};

struct GetRangeStruct {
    FFUInt32 parameterNumber;
    RangeStruct range;
};

// The record carries only the address; the characters are written to memory behind it, and
// maxToWrite limits how many.
struct StringBufferStruct {
    char* address;
    FFUInt32 maxToWrite;
};

struct GetStringStruct {
    FFUInt32 parameterNumber;
    StringBufferStruct stringBuffer;
};

struct SetBeatinfoStruct {
    float bpm;
    float barPhase;
};

struct SetHostinfoStruct {
    const char* name;
    const char* version;
};

// All calls go through this one signature. functionCode settles how inputValue and the returned
// union are to be read.
typedef FFMixed (*FFPlugMainFunc)(FFUInt32 functionCode, FFMixed inputValue, FFInstanceID instanceID);
typedef void (*FFLogFunc)(const char* message);
typedef void (*FFSetLogCallbackFunc)(FFLogFunc log);

// Function codes.
enum : FFUInt32 {
    // These numbers are the protocol itself and must not be renumbered. They also have gaps: an
    // entry added after FF_RESIZE without a value would become 24, not 31.
    FF_GETINFO = 0,
    FF_INITIALISE = 1,
    FF_DEINITIALISE = 2,
    FF_PROCESSFRAME = 3,
    FF_GETNUMPARAMETERS = 4,
    FF_GETPARAMETERNAME = 5,
    FF_GETPARAMETERDEFAULT = 6,
    FF_GETPARAMETERDISPLAY = 7,
    FF_SETPARAMETER = 8,
    FF_GETPARAMETER = 9,
    FF_GETPLUGINCAPS = 10,
    FF_INSTANTIATE = 11,
    FF_DEINSTANTIATE = 12,
    FF_GETEXTENDEDINFO = 13,
    FF_PROCESSFRAMECOPY = 14,
    FF_GETPARAMETERTYPE = 15,
    FF_GETINPUTSTATUS = 16,
    FF_PROCESSOPENGL = 17,
    FF_INSTANTIATEGL = 18,
    FF_DEINSTANTIATEGL = 19,
    FF_SETTIME = 20,
    FF_CONNECT = 21,
    FF_DISCONNECT = 22,
    FF_RESIZE = 23,
    FF_GET_NUM_PARAMETER_ELEMENTS = 31,
    FF_GET_PARAMETER_USAGE = 32,
    FF_GET_PLUGIN_SHORT_NAME = 33,
    FF_INITIALISE_V2 = 34,
    FF_GET_PARAMETER_ELEMENT_NAME = 35,
    FF_GET_PARAMETER_ELEMENT_VALUE = 36,
    FF_SET_PARAMETER_ELEMENT_VALUE = 37,
    FF_SET_BEATINFO = 38,
    FF_SET_HOSTINFO = 39,
    FF_SET_SAMPLERATE = 40,
    FF_GET_RANGE = 41,
    FF_GET_THUMBNAIL = 42,
    FF_GET_NUM_FILE_PARAMETER_EXTENSIONS = 43,
    FF_GET_FILE_PARAMETER_EXTENSION = 44,
    FF_GET_PARAMETER_VISIBILITY = 45,
    FF_GET_PARAMETER_EVENTS = 46,
    FF_GET_NUM_ELEMENT_SEPARATORS = 47,
    FF_GET_SEPARATOR_ELEMENT_INDEX = 48,
    FF_ENABLE_PLUGIN_CAP = 49,
    FF_GET_PARAM_GROUP = 50,
    FF_GET_PARAM_DISPLAY_NAME = 51,
};

// Results and booleans.
enum : FFUInt32 {
    FF_SUCCESS = 0,
    // All 32 bits set. Zero is shared by FF_SUCCESS, FF_FALSE and FF_UNSUPPORTED, so an answer of
    // 0 means something only together with the code that was sent.
    FF_FAIL = 0xFFFFFFFFu,
    FF_TRUE = 1,
    FF_FALSE = 0,
    FF_SUPPORTED = 1,
    FF_UNSUPPORTED = 0,
};

// Plugin types.
enum : FFUInt32 {
    FF_EFFECT = 0,
    FF_SOURCE = 1,
    FF_MIXER = 2,
};

// Capabilities.
enum : FFUInt32 {
    // Capabilities are plain numbers asked about one at a time, not flags to combine: 5 | 10 would
    // give 15, a different number.
    FF_CAP_SETTIME = 5,
    FF_CAP_MINIMUMINPUTFRAMES = 10,
    FF_CAP_MAXIMUMINPUTFRAMES = 11,
    FF_CAP_TOP_LEFT_TEXTURE_ORIENTATION = 16,
};

// Input status.
enum : FFUInt32 {
    FF_INPUT_NOTINUSE = 0,
    FF_INPUT_INUSE = 1,
};

// Parameter types.
enum : FFUInt32 {
    // The values jump from 6 to 10, from 14 to 100 and from 100 to 200, so they cannot index a
    // table directly.
    FF_TYPE_BOOLEAN = 0,
    FF_TYPE_EVENT = 1,
    FF_TYPE_RED = 2,
    FF_TYPE_GREEN = 3,
    FF_TYPE_BLUE = 4,
    FF_TYPE_XPOS = 5,
    FF_TYPE_YPOS = 6,
    FF_TYPE_STANDARD = 10,
    FF_TYPE_OPTION = 11,
    FF_TYPE_BUFFER = 12,
    FF_TYPE_INTEGER = 13,
    FF_TYPE_FILE = 14,
    FF_TYPE_TEXT = 100,
    FF_TYPE_HUE = 200,
    FF_TYPE_SATURATION = 201,
    FF_TYPE_BRIGHTNESS = 202,
    FF_TYPE_ALPHA = 203,
};

// Parameter usage.
enum : FFUInt32 {
    FF_USAGE_STANDARD = 0,
    FF_USAGE_FFT = 1,
};

// The size comes from the pointer member. A build with 4-byte pointers stops here, as it does at
// the other records that hold pointers.
static_assert(sizeof(FFMixed) == 8, "FFMixed is 8 bytes");
static_assert(sizeof(PluginInfoStruct) == 32 && offsetof(PluginInfoStruct, PluginUniqueID) == 8 &&
                  offsetof(PluginInfoStruct, PluginName) == 12 && offsetof(PluginInfoStruct, PluginType) == 28,
              "PluginInfoStruct layout");
static_assert(sizeof(PluginExtendedInfoStruct) == 40 && offsetof(PluginExtendedInfoStruct, Description) == 8 &&
                  offsetof(PluginExtendedInfoStruct, About) == 16 &&
                  offsetof(PluginExtendedInfoStruct, FreeFrameExtendedDataSize) == 24 &&
                  offsetof(PluginExtendedInfoStruct, FreeFrameExtendedDataBlock) == 32,
              "PluginExtendedInfoStruct layout");
static_assert(sizeof(SetParameterStruct) == 16 && offsetof(SetParameterStruct, NewParameterValue) == 8,
              "SetParameterStruct layout");
static_assert(sizeof(FFGLViewportStruct) == 16 && offsetof(FFGLViewportStruct, height) == 12,
              "FFGLViewportStruct layout");
static_assert(sizeof(FFGLTextureStruct) == 20 && offsetof(FFGLTextureStruct, Handle) == 16, "FFGLTextureStruct layout");
// HostFBO ends at byte 20; the last 4 bytes are padding that the pointer's 8-byte alignment
// demands.
static_assert(sizeof(ProcessOpenGLStruct) == 24 && offsetof(ProcessOpenGLStruct, inputTextures) == 8 &&
                  offsetof(ProcessOpenGLStruct, HostFBO) == 16,
              "ProcessOpenGLStruct layout");
static_assert(sizeof(RangeStruct) == 8, "RangeStruct layout");
static_assert(sizeof(GetRangeStruct) == 12 && offsetof(GetRangeStruct, range) == 4, "GetRangeStruct layout");
static_assert(sizeof(StringBufferStruct) == 16 && offsetof(StringBufferStruct, maxToWrite) == 8,
              "StringBufferStruct layout");
// The nested record holds a pointer, so it starts at 8 rather than 4, and 8 + 16 makes 24.
static_assert(sizeof(GetStringStruct) == 24 && offsetof(GetStringStruct, stringBuffer) == 8, "GetStringStruct layout");
static_assert(sizeof(SetBeatinfoStruct) == 8, "SetBeatinfoStruct layout");
static_assert(sizeof(SetHostinfoStruct) == 16 && offsetof(SetHostinfoStruct, version) == 8, "SetHostinfoStruct layout");
