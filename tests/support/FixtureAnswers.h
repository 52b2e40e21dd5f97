// The FFMixed answers of the small fixture plugins the tests load as hosts load any plugin:
// a number, a pointer, or a float's bits, and the answers every one of them gives alike.
#pragma once

#include <cstring>
#include <optional>

#include "sdk/ffgl/FFGL.h"

namespace fractalume::fixture_plugins {

inline FFMixed fromUInt(FFUInt32 value) {
    FFMixed mixed;
    mixed.PointerValue = nullptr;
    mixed.UIntValue = value;
    return mixed;
}

inline FFMixed fromPointer(const void* pointer) {
    FFMixed mixed;
    mixed.PointerValue = const_cast<void*>(pointer);
    return mixed;
}

inline FFMixed fromFloat(float value) {
    FFUInt32 bits;
    std::memcpy(&bits, &value, sizeof bits);
    return fromUInt(bits);
}

// An effect's own records, FF_INITIALISE_V2 and FF_DEINITIALISE, and one input frame; every other
// capability is answered with `otherCaps` (FF_UNSUPPORTED, or 0 as some plugins answer). Empty
// for any other code, which the fixture answers itself.
inline std::optional<FFMixed> sharedAnswer(FFUInt32 code, FFMixed input, const PluginInfoStruct& info,
                                           const PluginExtendedInfoStruct& extendedInfo, FFUInt32 otherCaps) {
    switch (code) {
    case FF_GETINFO:
        return fromPointer(&info);
    case FF_GETEXTENDEDINFO:
        return fromPointer(&extendedInfo);
    case FF_INITIALISE_V2:
    case FF_DEINITIALISE:
        return fromUInt(FF_SUCCESS);
    case FF_GETPLUGINCAPS:
        return fromUInt(input.UIntValue == FF_CAP_MINIMUMINPUTFRAMES || input.UIntValue == FF_CAP_MAXIMUMINPUTFRAMES
                            ? 1
                            : otherCaps);
    default:
        return std::nullopt;
    }
}

}  // namespace fractalume::fixture_plugins
