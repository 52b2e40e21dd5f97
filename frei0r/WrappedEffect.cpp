/*
 * Opens an FFGL library, turns away what a filter with one input cannot drive, and translates the
 * plugin's identity and parameters into the description a frei0r host is given. The resulting
 * object owns both the plugin and that description.
 */
#include "frei0r/WrappedEffect.h"

#include "frei0r/ParameterExplanations.h"
#include "host/PluginDescription.h"

namespace fractalume::frei0r {
namespace {

bool takesNumber(FFUInt32 type) {
    return type != FF_TYPE_TEXT && type != FF_TYPE_FILE && type != FF_TYPE_BUFFER;
}

// Strips trailing spaces only: "Blur  " gives "Blur", and a text of nothing but spaces gives an
// empty one.
std::string trimmed(const std::string& text) {
    const auto end = text.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

}  // namespace

host::Expected<WrappedEffect> WrappedEffect::open(const std::string& path, const std::string& filterName) {
    auto plugin = host::PluginHost::open(path);
    if (!plugin)
        return host::Error{plugin.error()};
    const host::PluginIdentity& identity = plugin->identity();
    if (identity.pluginType != FF_EFFECT)
        return host::Error{"'" + path + "' is not an FFGL effect"};
    if (plugin->capabilities().minimumInputFrames > 1)
        return host::Error{"'" + path + "' needs more than one input"};

    // Another plugin may use the same parameter name for something else, so the explanations are
    // looked up for this id only.
    const bool ours = host::textBeforeNul(identity.uniqueId) == "QFM2";
    FilterDescription description;
    description.name = filterName;
    const std::string pluginName = trimmed(host::textBeforeNul(identity.name));
    description.author = identity.hasExtendedInfo && !identity.about.empty() ? identity.about : pluginName;
    description.explanation =
        pluginName +
        (identity.hasExtendedInfo && !identity.description.empty() ? ": " + identity.description : std::string()) +
        " (FFGL effect drawn through OpenGL)";
    // Without extended info the version keeps its default of 1.0.
    if (identity.hasExtendedInfo) {
        description.majorVersion = static_cast<int>(identity.pluginMajorVersion);
        description.minorVersion = static_cast<int>(identity.pluginMinorVersion);
    }
    for (const host::ParameterInfo& info : plugin->parameters()) {
        if (!takesNumber(info.type))
            continue;
        FilterParameter parameter;
        // Skipped parameters make list positions differ from FFGL indices: if 1 of 0, 1, 2 is a
        // text, positions 0 and 1 hold indices 0 and 2.
        parameter.ffglIndex = info.index;
        parameter.name = info.name;
        parameter.explanation = ours ? fractalumeParameterExplanation(info.name) : std::string();
        // Covers other plugins as well as names without an explanation.
        if (parameter.explanation.empty())
            parameter.explanation = info.name;
        parameter.defaultValue = info.defaultValue;
        description.parameters.push_back(std::move(parameter));
    }
    return WrappedEffect(std::move(plugin).value(), std::move(description));
}

FilterDescription descriptionWithoutPlugin(const std::string& filterName, const std::string& why) {
    FilterDescription description;
    description.name = filterName;
    description.author = "unknown";
    description.explanation = "FFGL effect wrapper; no plugin: " + why;
    return description;
}

}  // namespace fractalume::frei0r
