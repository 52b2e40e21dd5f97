// What a host learns about a plugin before it makes an instance: identity, capabilities and
// the parameter table, read through plugMain into plain structs.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/Expected.h"
#include "host/PluginLibrary.h"
#include "sdk/ffgl/FFGL.h"

namespace fractalume::host {

struct PluginIdentity {
    // FF_GETINFO
    FFUInt32 apiMajorVersion = 0;
    FFUInt32 apiMinorVersion = 0;
    std::string uniqueId;  // exactly the 4 bytes of the record, NULs included
    std::string name;      // exactly the 16 bytes of the record, NULs included
    FFUInt32 pluginType = 0;
    // FF_GETEXTENDEDINFO; false and zero when the plugin answers it with null or FF_FAIL
    bool hasExtendedInfo = false;
    FFUInt32 pluginMajorVersion = 0;
    FFUInt32 pluginMinorVersion = 0;
    std::string description;
    std::string about;
    FFUInt32 extendedDataSize = 0;
    const void* extendedData = nullptr;
};

// The raw answers to FF_GETPLUGINCAPS for the capabilities a host asks about.
struct PluginCapabilities {
    FFUInt32 setTime = 0;
    FFUInt32 minimumInputFrames = 0;
    FFUInt32 maximumInputFrames = 0;
    FFUInt32 topLeftTextureOrientation = 0;
};

struct ParameterInfo {
    FFUInt32 index = 0;
    std::string name;  // FF_GETPARAMETERNAME's bytes, up to 256
    // What a person is shown and types: the display name (function code 51) when the plugin gives
    // one, else the name up to its first NUL, else "Parameter <index>".
    std::string displayName;
    FFUInt32 type = 0;
    float defaultValue = 0.0f;  // 0 for a parameter whose value is not a float
    // A text or file parameter's default is the text it points to.
    std::optional<std::string> defaultText;
    // From function code 41; empty when the plugin does not answer it with FF_SUCCESS.
    std::optional<RangeStruct> range;

    // The range a host offers: the plugin's own, or FFGL's 0 to 1.
    float minimum() const { return range ? range->min : 0.0f; }
    float maximum() const { return range ? range->max : 1.0f; }
};

// True for the parameter types whose values are pointers (text, file, buffer), not floats.
bool isPointerValuedType(FFUInt32 type);

// Text up to its first NUL, for showing a fixed-width record field.
std::string textBeforeNul(const std::string& bytes);

Expected<PluginIdentity> readIdentity(const PluginLibrary& library);
PluginCapabilities readCapabilities(const PluginLibrary& library);
Expected<std::vector<ParameterInfo>> readParameters(const PluginLibrary& library);

// True when a pointer-valued answer means failure: null, or FF_FAIL zero-extended.
bool isFailedPointerAnswer(FFMixed answer);

}  // namespace fractalume::host
