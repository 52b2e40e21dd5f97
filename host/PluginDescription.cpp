/*
 * Each reader sends a series of function codes to the plugin library and turns the 8-byte answers
 * into plain structs. Whether an answer is a number, the bits of a float or a pointer depends on
 * the code asked, and for parameter defaults on the parameter's type, so the type is read first.
 * Text behind a pointer is copied with a length cap. Missing essentials, such as the plugin record
 * or a parameter's name, end the read with an error, while optional answers fall back to empty or
 * default values.
 */
#include "host/PluginDescription.h"

#include <cstring>

#include "host/MixedValue.h"

namespace fractalume::host {
namespace {

// Far more than any real plugin declares; a larger count is a broken answer, not a table.
constexpr FFUInt32 kMaxParameters = 4096;
// Names are NUL-terminated; the cap only stops a missing terminator from running on.
constexpr size_t kMaxNameLength = 256;
// Applies to the description, the about text and text defaults; anything longer is cut here
// without an error.
constexpr size_t kMaxTextLength = 4096;

// Copies up to the first NUL or to cap bytes, whichever comes first, so the result no longer
// depends on the plugin's memory. Null gives an empty string.
std::string boundedText(const void* address, size_t cap) {
    if (!address)
        return {};
    const auto* text = static_cast<const char*>(address);
    return std::string(text, strnlen(text, cap));
}

}  // namespace

// The whole 64 bits are compared, so a genuine pointer whose lower half happens to equal FF_FAIL
// still counts as a pointer.
bool isFailedPointerAnswer(FFMixed answer) {
    return answer.PointerValue == nullptr || bitsOfMixed(answer) == FF_FAIL;
}

// Without a NUL, find returns npos and substr keeps the whole string, as for a name that fills its
// field.
std::string textBeforeNul(const std::string& bytes) {
    return bytes.substr(0, bytes.find('\0'));
}

bool isPointerValuedType(FFUInt32 type) {
    return type == FF_TYPE_TEXT || type == FF_TYPE_FILE || type == FF_TYPE_BUFFER;
}

Expected<PluginIdentity> readIdentity(const PluginLibrary& library) {
    const FFMixed info = library.callWithUInt(FF_GETINFO, 0);
    if (isFailedPointerAnswer(info))
        return Error{"'" + library.path() + "' answers FF_GETINFO with no plugin record"};
    PluginInfoStruct record;
    // Copied out as bytes, which puts no demand on the alignment of the plugin's pointer.
    std::memcpy(&record, info.PointerValue, sizeof record);

    PluginIdentity identity;
    identity.apiMajorVersion = record.APIMajorVersion;
    identity.apiMinorVersion = record.APIMinorVersion;
    // The length is given explicitly because these fields need not end in a NUL: a name of 16
    // characters leaves no room for one.
    identity.uniqueId.assign(record.PluginUniqueID, sizeof record.PluginUniqueID);
    identity.name.assign(record.PluginName, sizeof record.PluginName);
    identity.pluginType = record.PluginType;

    // Extended info is optional: a failed answer leaves hasExtendedInfo false and is no error.
    const FFMixed extended = library.callWithUInt(FF_GETEXTENDEDINFO, 0);
    if (!isFailedPointerAnswer(extended)) {
        PluginExtendedInfoStruct more;
        std::memcpy(&more, extended.PointerValue, sizeof more);
        identity.hasExtendedInfo = true;
        identity.pluginMajorVersion = more.PluginMajorVersion;
        identity.pluginMinorVersion = more.PluginMinorVersion;
        identity.description = boundedText(more.Description, kMaxTextLength);
        identity.about = boundedText(more.About, kMaxTextLength);
        identity.extendedDataSize = more.FreeFrameExtendedDataSize;
        // Unlike the texts above, this block is not copied; the pointer is the plugin's own and
        // should not be used after the library is unloaded.
        identity.extendedData = more.FreeFrameExtendedDataBlock;
    }
    return identity;
}

// Answers are stored as they come, FF_FAIL included, so the caller has to interpret them.
PluginCapabilities readCapabilities(const PluginLibrary& library) {
    PluginCapabilities caps;
    caps.setTime = library.callWithUInt(FF_GETPLUGINCAPS, FF_CAP_SETTIME).UIntValue;
    caps.minimumInputFrames = library.callWithUInt(FF_GETPLUGINCAPS, FF_CAP_MINIMUMINPUTFRAMES).UIntValue;
    caps.maximumInputFrames = library.callWithUInt(FF_GETPLUGINCAPS, FF_CAP_MAXIMUMINPUTFRAMES).UIntValue;
    caps.topLeftTextureOrientation =
        library.callWithUInt(FF_GETPLUGINCAPS, FF_CAP_TOP_LEFT_TEXTURE_ORIENTATION).UIntValue;
    return caps;
}

namespace {
// The text of function code 51, or "" when the plugin does not answer it.
std::string displayNameOf(const PluginLibrary& library, FFUInt32 index) {
    // Zeroed, so a plugin that reports success but writes nothing yields "", which makes the
    // caller fall back to the plain name. The plugin may use the buffer during this call only, as
    // it lives on the stack.
    char buffer[64] = {};
    GetStringStruct request{};
    request.parameterNumber = index;
    request.stringBuffer.address = buffer;
    request.stringBuffer.maxToWrite = sizeof buffer;
    if (library.callWithPointer(FF_GET_PARAM_DISPLAY_NAME, &request).UIntValue != FF_SUCCESS)
        return "";
    // A plugin may fill all 64 bytes and leave no NUL, so the length is bounded again here.
    return std::string(buffer, strnlen(buffer, sizeof buffer));
}
}  // namespace

Expected<std::vector<ParameterInfo>> readParameters(const PluginLibrary& library) {
    const FFUInt32 count = library.callWithUInt(FF_GETNUMPARAMETERS, 0).UIntValue;
    // Tested before the limit, which FF_FAIL would also exceed, so that a refusal is not reported
    // as an absurd count.
    if (count == FF_FAIL)
        return Error{"'" + library.path() + "' answers FF_GETNUMPARAMETERS with FF_FAIL"};
    // Must come before reserve(), which would otherwise try to allocate for whatever number the
    // plugin gave. 4096 is accepted, 4097 is not.
    if (count > kMaxParameters)
        return Error{"'" + library.path() + "' declares " + std::to_string(count) +
                     " parameters, which is not credible"};

    std::vector<ParameterInfo> parameters;
    parameters.reserve(count);
    for (FFUInt32 index = 0; index < count; ++index) {
        ParameterInfo parameter;
        parameter.index = index;
        const FFMixed name = library.callWithUInt(FF_GETPARAMETERNAME, index);
        // One nameless parameter fails the whole table rather than being skipped, so a parameter's
        // position in the vector always equals its index.
        if (isFailedPointerAnswer(name))
            return Error{"'" + library.path() + "' gives no name for parameter " + std::to_string(index)};
        parameter.name = boundedText(name.PointerValue, kMaxNameLength);
        parameter.displayName = displayNameOf(library, index);
        // For parameter 3 named "Gain" with no display name this gives "Gain"; if the name is
        // empty too, the next step gives "Parameter 3".
        if (parameter.displayName.empty())
            parameter.displayName = textBeforeNul(parameter.name);
        if (parameter.displayName.empty())
            parameter.displayName = "Parameter " + std::to_string(index);
        parameter.type = library.callWithUInt(FF_GETPARAMETERTYPE, index).UIntValue;
        const FFMixed defaultAnswer = library.callWithUInt(FF_GETPARAMETERDEFAULT, index);
        // The type decides how the same 8 bytes are read: as float bits or as a pointer to text. A
        // buffer parameter gets neither default, and a failed text answer becomes an empty string,
        // so defaultText is still set for text and file parameters.
        if (!isPointerValuedType(parameter.type))
            parameter.defaultValue = floatFromMixed(defaultAnswer);
        else if (parameter.type != FF_TYPE_BUFFER)
            parameter.defaultText = isFailedPointerAnswer(defaultAnswer)
                                        ? std::string()
                                        : boundedText(defaultAnswer.PointerValue, kMaxTextLength);

        // A fresh zeroed query for each parameter keeps one plugin answer from showing up in the
        // next. When the code is not answered, range stays empty and minimum() and maximum()
        // supply 0 and 1.
        GetRangeStruct query{};
        query.parameterNumber = index;
        if (library.callWithPointer(FF_GET_RANGE, &query).UIntValue == FF_SUCCESS)
            parameter.range = query.range;
        parameters.push_back(std::move(parameter));
    }
    return parameters;
}

}  // namespace fractalume::host
