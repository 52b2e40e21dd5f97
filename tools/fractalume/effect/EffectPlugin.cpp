/*
 * Turns an FFGL plugin file into something a command can drive: it loads the plugin, resolves
 * typed names to parameter indices, makes instances and sends them values. load() comes first and
 * also connects the plugin's log, which instantiate() later reads to explain a failure. An index
 * from findParameter() or findNumberParameter() is what sendValue() and warnIfOutOfRange() expect;
 * both look it up in the parameter table without a bounds check. requireEffect() is not called by
 * the other methods, so a command that needs an effect has to call it itself.
 */
#include "tools/fractalume/effect/EffectPlugin.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "tools/fractalume/cli/CommandError.h"
#include "tools/fractalume/cli/CommandVoice.h"
#include "tools/fractalume/cli/NearestName.h"
#include "tools/fractalume/cli/TextCase.h"
#include "tools/fractalume/effect/PluginLocation.h"
#include "tools/fractalume/effect/PluginLog.h"

namespace fractalume::tool {
namespace {

// Applied to both sides of a name comparison, so the two can't drift apart. Blanks inside the text
// stay: "\tTile Shuffle " becomes "tile shuffle". Text of blanks alone gives an empty string,
// since there is no first character to cut from.
std::string normalised(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return "";
    const auto last = text.find_last_not_of(" \t");
    return lowercase(text.substr(first, last - first + 1));
}

// %g keeps six significant digits, so 0.1f reads "0.1" in a message rather than its longer exact
// value. The result is for people to read, not for sending back to a plugin.
std::string shortNumber(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

}  // namespace

bool takesNumber(const Parameter& parameter) {
    return !host::isPointerValuedType(parameter.type);
}

std::string pluginTypeName(FFUInt32 type) {
    switch (type) {
    case FF_EFFECT:
        return "effect";
    case FF_SOURCE:
        return "source";
    case FF_MIXER:
        return "mixer";
    // A type without a name here still gets a usable message, such as "type 99".
    default:
        return "type " + std::to_string(type);
    }
}

std::string parameterTypeName(FFUInt32 type) {
    switch (type) {
    case FF_TYPE_BOOLEAN:
        return "boolean";
    case FF_TYPE_EVENT:
        return "event";
    case FF_TYPE_RED:
        return "red";
    case FF_TYPE_GREEN:
        return "green";
    case FF_TYPE_BLUE:
        return "blue";
    case FF_TYPE_XPOS:
        return "x";
    case FF_TYPE_YPOS:
        return "y";
    case FF_TYPE_STANDARD:
        return "standard";
    case FF_TYPE_OPTION:
        return "option";
    case FF_TYPE_BUFFER:
        return "buffer";
    case FF_TYPE_INTEGER:
        return "integer";
    case FF_TYPE_FILE:
        return "file";
    case FF_TYPE_TEXT:
        return "text";
    case FF_TYPE_HUE:
        return "hue";
    case FF_TYPE_SATURATION:
        return "saturation";
    case FF_TYPE_BRIGHTNESS:
        return "brightness";
    case FF_TYPE_ALPHA:
        return "alpha";
    default:
        return "type " + std::to_string(type);
    }
}

EffectPlugin EffectPlugin::load(const std::string& path) {
    auto host = host::PluginHost::open(path);
    if (!host)
        throw CommandError(whyPluginDidNotLoad(path, host.error()));
    // Connected only once the library is open, and before any instance exists, so that a failed
    // instantiate() can quote what the plugin logged.
    listenToPluginLog(host->library());
    return EffectPlugin(std::move(host).value());
}

EffectPlugin::EffectPlugin(host::PluginHost host) : host_(std::move(host)) {}

// The first match in table order wins when two display names normalise alike. The pointer refers
// into the plugin's own table and must not outlive it.
const Parameter* EffectPlugin::parameterNamed(const std::string& name) const {
    const std::string wanted = normalised(name);
    for (const auto& parameter : parameters())
        if (normalised(parameter.displayName) == wanted)
            return &parameter;
    return nullptr;
}

FFUInt32 EffectPlugin::findParameter(const std::string& nameOrIndex) const {
    // Names go first, so a parameter displayed as "3" is found by that name before 3 is tried as
    // an index.
    if (const Parameter* parameter = parameterNamed(nameOrIndex))
        return parameter->index;
    const std::string wanted = normalised(nameOrIndex);
    // At most five digits get through, so stoul can neither overflow nor meet a sign; "007" gives
    // 7, while "100000" falls through to the unknown-name error. The empty check matters because
    // find_first_not_of also returns npos for empty text.
    if (!wanted.empty() && wanted.size() < 6 && wanted.find_first_not_of("0123456789") == std::string::npos) {
        const unsigned long index = std::stoul(wanted);
        if (index < parameters().size())
            return static_cast<FFUInt32>(index);
        throw usageError("parameter index " + wanted + " is out of range: '" + path() + "' has " +
                         std::to_string(parameters().size()) + " parameters");
    }
    if (parameters().empty())
        throw usageError("unknown parameter '" + printable(nameOrIndex) + "': the plugin has no parameters");
    std::vector<std::string> names;
    for (const auto& parameter : parameters())
        names.push_back(parameter.displayName);
    // The suggestion is optional: an empty result drops the "did you mean" part and leaves the
    // list of valid names.
    const std::string nearest = nearestName(normalised(nameOrIndex), names);
    throw usageError("unknown parameter '" + printable(nameOrIndex) + "'; " +
                     (nearest.empty() ? "" : "did you mean '" + nearest + "'? ") + "valid names: " + parameterNames());
}

FFUInt32 EffectPlugin::findNumberParameter(const std::string& nameOrIndex, const std::string& option) const {
    const FFUInt32 index = findParameter(nameOrIndex);
    const Parameter& parameter = parameters()[index];
    if (!takesNumber(parameter))
        throw usageError(option + " '" + parameter.displayName + "': it is a " + parameterTypeName(parameter.type) +
                         " parameter, which takes no number; the command leaves it at the plugin's own value");
    return index;
}

std::string EffectPlugin::parameterNames() const {
    std::string names;
    for (const auto& parameter : parameters())
        names += (names.empty() ? "" : ", ") + parameter.displayName;
    return names;
}

void EffectPlugin::warnIfOutOfRange(FFUInt32 index, float value, const std::string& source,
                                    std::optional<float> kept) const {
    const Parameter& parameter = parameters()[index];
    const float minimum = parameter.minimum();
    const float maximum = parameter.maximum();
    // Both ends belong to the range. A NaN fails both comparisons and is therefore reported as
    // well.
    if (value >= minimum && value <= maximum)
        return;
    // Compares bit patterns because a NaN never equals itself with ==; this way a NaN the plugin
    // handed back unchanged still counts as kept.
    const auto bitsOf = [](float number) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &number, sizeof bits);
        return bits;
    };
    // The value goes to the plugin as given, as a host sends it; what the plugin made of it is what counts.
    std::string outcome = "sent as given";
    // For a range of 0 to 1 and a value of 1.5, a kept 1.5 reads "keeps it unclamped", a kept 1
    // reads "keeps 1", and no answer leaves "sent as given".
    if (kept && bitsOf(*kept) == bitsOf(value))
        outcome = "the plugin keeps it unclamped";
    else if (kept)
        outcome = "the plugin keeps " + shortNumber(*kept);
    warn(source + ": '" + parameter.displayName + "' " + shortNumber(value) + " is outside its range " +
         shortNumber(minimum) + " to " + shortNumber(maximum) + "; " + outcome);
}

void EffectPlugin::requireEffect() const {
    const auto type = host_.identity().pluginType;
    if (type != FF_EFFECT)
        throw CommandError("'" + path() + "' is an FFGL " + pluginTypeName(type) +
                           " plugin; this command runs effect plugins");
    // Being of the effect type is not enough: the command has a picture to hand over, so the
    // plugin must accept at least one input frame.
    if (host_.capabilities().maximumInputFrames < 1)
        throw CommandError("'" + path() + "' takes no input frame");
}

void EffectPlugin::sendValue(host::PluginInstance& instance, FFUInt32 index, float value) const {
    if (instance.setParameter(index, value) != FF_SUCCESS)
        throw CommandError("the plugin refused the value " + std::to_string(value) + " for '" +
                           parameters()[index].displayName + "'");
}

host::PluginInstance EffectPlugin::instantiate(int width, int height) const {
    // Empties the log of earlier lines, so that whatever is taken after a failure was said during
    // this attempt. The kept lines are shared by the whole process, not held per plugin.
    takePluginLog();
    auto instance = host_.instantiate(host::PixelRect{0, 0, width, height});
    if (!instance) {
        // The plugin's own reason, when it gave one, is what a person can act on.
        const std::string reason = takePluginLog();
        throw CommandError(instance.error() + " at " + std::to_string(width) + "x" + std::to_string(height) +
                           (reason.empty() ? "" : ": " + reason));
    }
    return std::move(instance).value();
}

}  // namespace fractalume::tool
