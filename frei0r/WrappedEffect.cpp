/*
 * Opens an FFGL plugin, refuses what a one-input filter cannot drive, and builds the description
 * that frei0r hosts are shown. open walks the plugin's parameters once, leaves out those that hold
 * no number and gives each of the rest a name that hosts can tell apart. The resulting object owns
 * the plugin together with its description, and takes back on destruction any log function it
 * handed to the plugin. When no plugin can be used, descriptionWithoutPlugin supplies a
 * description with no parameters instead.
 */
#include "frei0r/WrappedEffect.h"

#include <cctype>
#include <set>
#include <utility>

#include "frei0r/ParameterExplanations.h"
#include "host/PluginDescription.h"

namespace fractalume::frei0r {
namespace {

bool takesNumber(FFUInt32 type) {
    return type != FF_TYPE_TEXT && type != FF_TYPE_FILE && type != FF_TYPE_BUFFER;
}

// Removes trailing spaces only. A text that is empty or all spaces has no last other character, so
// find_last_not_of answers npos and the result is empty.
std::string trimmed(const std::string& text) {
    const auto end = text.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

// A parameter name as hosts compare names: GStreamer lower-cases it and turns everything but
// letters, digits, '-' and '+' into '-'; MLT compares it as it is, so a name distinct here is
// distinct there too.
std::string hostKey(const std::string& name) {
    // "Blur X" becomes "blur-x". The cast to unsigned char is needed because isalnum and tolower
    // are undefined for negative values, which bytes beyond ASCII can have as plain char.
    std::string key;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        key += std::isalnum(byte) != 0 || c == '+' ? static_cast<char>(std::tolower(byte)) : '-';
    }
    return key;
}

// The plugin's name where it is one of its own; "Parameter N" for an empty one, and a number
// after a name already taken, so that every parameter can be set by name.
std::string distinctName(const std::string& name, std::size_t position, std::set<std::string>& taken) {
    // The comparison uses host keys: after "Glow", a parameter "glow" becomes "glow 2", and if
    // that key is taken too, "glow 3". position counts the parameters already accepted, so an
    // empty first name becomes "Parameter 1".
    const std::string base = name.empty() ? "Parameter " + std::to_string(position + 1) : name;
    std::string chosen = base;
    for (int copy = 2; taken.count(hostKey(chosen)) != 0; ++copy)
        chosen = base + " " + std::to_string(copy);
    taken.insert(hostKey(chosen));
    return chosen;
}

}  // namespace

// Clearing the flag in the source keeps its destructor from removing the log function, or from
// touching a plugin that has been moved away.
WrappedEffect::WrappedEffect(WrappedEffect&& other) noexcept
    : plugin_(std::move(other.plugin_)),
      description_(std::move(other.description_)),
      routesLog_(std::exchange(other.routesLog_, false)) {}

WrappedEffect::~WrappedEffect() {
    if (routesLog_)
        plugin_.library().setLogCallback(nullptr);
}

// A null log clears the function at once and leaves the destructor nothing to take back.
void WrappedEffect::routeLogTo(FFLogFunc log) {
    plugin_.library().setLogCallback(log);
    routesLog_ = log != nullptr;
}

host::Expected<WrappedEffect> WrappedEffect::open(const std::string& path, const std::string& filterName) {
    auto plugin = host::PluginHost::open(path);
    if (!plugin)
        return host::Error{plugin.error()};
    const host::PluginIdentity& identity = plugin->identity();
    if (identity.pluginType != FF_EFFECT)
        return host::Error{"'" + path + "' is not an FFGL effect"};
    if (plugin->capabilities().minimumInputFrames > 1)
        return host::Error{"'" + path + "' needs more than one input"};

    // The explanations in ParameterExplanations.h apply only to the plugin with this id;
    // parameters of other plugins are explained by their own name.
    const bool ours = host::textBeforeNul(identity.uniqueId) == "QFM2";
    FilterDescription description;
    description.name = filterName;
    const std::string pluginName = trimmed(host::textBeforeNul(identity.name));
    description.author = identity.hasExtendedInfo && !identity.about.empty() ? identity.about : pluginName;
    description.explanation =
        pluginName +
        (identity.hasExtendedInfo && !identity.description.empty() ? ": " + identity.description : std::string()) +
        " (FFGL effect drawn through OpenGL; in MLT render with one frame thread: with N, each thread gets an "
        "instance of its own, whose clocks and trails then see only every Nth frame)";
    if (identity.hasExtendedInfo) {
        description.majorVersion = static_cast<int>(identity.pluginMajorVersion);
        description.minorVersion = static_cast<int>(identity.pluginMinorVersion);
    }
    std::set<std::string> taken;
    for (const host::ParameterInfo& info : plugin->parameters()) {
        if (!takesNumber(info.type))
            continue;
        FilterParameter parameter;
        // Skipped parameters make the frei0r index differ from the plugin's: for a number, a text
        // and a number at FFGL indices 0, 1 and 2, the host sees 0 and 1, and the second must
        // still reach FFGL index 2.
        parameter.ffglIndex = info.index;
        parameter.name = distinctName(host::textBeforeNul(info.name), description.parameters.size(), taken);
        // Looked up by the plugin's own name, since one that distinctName has numbered would not
        // be found.
        parameter.explanation = ours ? fractalumeParameterExplanation(info.name) : std::string();
        if (parameter.explanation.empty())
            parameter.explanation = parameter.name;
        parameter.defaultValue = info.defaultValue;
        description.parameters.push_back(std::move(parameter));
    }
    return WrappedEffect(std::move(plugin).value(), std::move(description));
}

// Lets a host still list the filter and read in its explanation why it has no plugin.
FilterDescription descriptionWithoutPlugin(const std::string& filterName, const std::string& why) {
    FilterDescription description;
    description.name = filterName;
    description.author = "unknown";
    description.explanation = "FFGL effect wrapper; no plugin: " + why;
    return description;
}

}  // namespace fractalume::frei0r
