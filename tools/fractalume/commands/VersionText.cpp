/*
 * Builds the version report in two parts: the command's own version, then what loading the default
 * plugin reveals. The plugin part may fail without losing the first.
 */
#include "tools/fractalume/commands/VersionText.h"

#include <exception>

#include "tools/fractalume/effect/EffectPlugin.h"
#include "tools/fractalume/effect/PluginLocation.h"

namespace fractalume::tool {

std::string versionText() {
    std::string text = "fractalume " FRACTALUME_VERSION;
    try {
        const EffectPlugin plugin = EffectPlugin::load(resolvePluginPath(""));
        const auto& id = plugin.host().identity();
        text += "\nplugin " + plugin.path();
        text += "\n  name \"" + host::textBeforeNul(id.name) + "\", unique id " + host::textBeforeNul(id.uniqueId) +
                ", FFGL API " + std::to_string(id.apiMajorVersion) + "." + std::to_string(id.apiMinorVersion);
        // The plugin's own version is read only when the identity says it has the extended info.
        if (id.hasExtendedInfo)
            text += ", version " + std::to_string(id.pluginMajorVersion) + "." + std::to_string(id.pluginMinorVersion);
    } catch (const std::exception& error) {
        // A failed load becomes a line of the report instead of ending the command.
        text += std::string("\nno plugin: ") + error.what();
    }
    return text;
}

}  // namespace fractalume::tool
