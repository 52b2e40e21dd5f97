/*
 * Fills the plugin's two host-facing records once, in the constructor, and publishes the object
 * through a file-local pointer that Current() returns. The identity fields are copied into the
 * record's own arrays, while the description, the about text and the extended data stay in the
 * caller's memory. The pointer is a plain one, so construction must have finished before other
 * threads call Current().
 */
#include "sdk/ffgl/FFGLPluginInfo.h"

#include <cstring>
#include <type_traits>

namespace {
// Null is a constant initialiser, set before any static constructor runs, so it cannot overwrite
// what a record built in another file has registered.
const CFFGLPluginInfo* currentPluginInfo = nullptr;

// Fixed-width fields are filled up to their width and stop after the source's first NUL,
// so a source exactly as long as the field leaves no terminator in it.
void copyFixedField(char* field, size_t width, const char* source) {
    std::memset(field, 0, width);
    if (source == nullptr) {
        return;
    }
    // With width 4, "AB" writes 'A', 'B' and NUL and reads no further; "ABCD" fills all four
    // bytes.
    for (size_t i = 0; i < width; ++i) {
        field[i] = source[i];
        if (source[i] == '\0') {
            break;
        }
    }
}
}  // namespace

CFFGLPluginInfo::CFFGLPluginInfo(FPCREATEINSTANCEGL createInstance, const char* uniqueID, const char* name,
                                 FFUInt32 apiMajorVersion, FFUInt32 apiMinorVersion, FFUInt32 pluginMajorVersion,
                                 FFUInt32 pluginMinorVersion, FFUInt32 pluginType, const char* description,
                                 const char* about, FFUInt32 extendedDataSize, const void* extendedDataBlock,
                                 FPDEVINITIALISE initialise, FPDEVDEINITIALISE deinitialise)
    : createInstance(createInstance), initialise(initialise), deinitialise(deinitialise), info(), extendedInfo() {
    info.APIMajorVersion = apiMajorVersion;
    info.APIMinorVersion = apiMinorVersion;
    copyFixedField(info.PluginUniqueID, sizeof(info.PluginUniqueID), uniqueID);
    copyFixedField(info.PluginName, sizeof(info.PluginName), name);
    info.PluginType = pluginType;

    extendedInfo.PluginMajorVersion = pluginMajorVersion;
    extendedInfo.PluginMinorVersion = pluginMinorVersion;
    extendedInfo.Description = description != nullptr ? description : "";
    extendedInfo.About = about != nullptr ? about : "";
    extendedInfo.FreeFrameExtendedDataSize = extendedDataSize;
    // The record's field is a non-const pointer, hence the cast; nothing here writes through it.
    extendedInfo.FreeFrameExtendedDataBlock = const_cast<void*>(extendedDataBlock);

    // Comes last, once both records are filled.
    currentPluginInfo = this;
}

static_assert(std::is_trivially_destructible_v<CFFGLPluginInfo>,
              "exit must leave the record and its texts to the threads that still read them");

const CFFGLPluginInfo* CFFGLPluginInfo::Current() {
    return currentPluginInfo;
}
