// fractalume info: the plugin as a host sees it before making an instance.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>
#include <string>

#include "tools/fractalume/cli/CommandError.h"
#include "tools/fractalume/cli/CommandVoice.h"
#include "tools/fractalume/commands/Commands.h"
#include "tools/fractalume/commands/SharedOptions.h"
#include "tools/fractalume/context/OpenContext.h"
#include "tools/fractalume/effect/EffectPlugin.h"
#include "tools/fractalume/effect/PluginLocation.h"

namespace fractalume::tool {
namespace {

// Prints a plugin's identity, capabilities and parameter table to standard output. Parsing the
// command line only stores a closure in `run`; calling that closure settles the plugin path and
// the GL platform and passes them to runInfo. runInfo loads the plugin, opens a GL context and
// prints as it goes, making an instance midway, for effects and sources, to supply the display
// column.
const char* yesNo(FFUInt32 answer) {
    return answer == FF_SUPPORTED ? "yes" : "no";
}

}  // namespace

int runInfo(const InfoOptions& options) {
    const EffectPlugin plugin = EffectPlugin::load(resolvePluginPath(options.plugin));
    // Display texts need an instance, and an instance needs a GL context: made before anything is
    // printed, so that a machine without one gets its one line and not half a report.
    const RenderContext context = openRenderContext(host::GlProfile::Compatibility, options.gl);
    const auto& id = plugin.host().identity();
    const auto& caps = plugin.host().capabilities();
    std::printf("plugin      %s\n", plugin.path().c_str());
    std::printf("name        %s\n", host::textBeforeNul(id.name).c_str());
    std::printf("unique id   %s\n", host::textBeforeNul(id.uniqueId).c_str());
    std::printf("type        %s\n", pluginTypeName(id.pluginType).c_str());
    std::printf("FFGL API    %u.%u\n", id.apiMajorVersion, id.apiMinorVersion);
    if (id.hasExtendedInfo) {
        std::printf("version     %u.%u\n", id.pluginMajorVersion, id.pluginMinorVersion);
        std::printf("description %s\n", id.description.c_str());
        std::printf("about       %s\n", id.about.c_str());
    }
    std::printf("inputs      %u to %u\n", caps.minimumInputFrames, caps.maximumInputFrames);
    // Any answer other than FF_SUPPORTED reads as "no".
    std::printf("set time    %s\n", yesNo(caps.setTime));
    std::printf("top-left textures %s\n", yesNo(caps.topLeftTextureOrientation));

    // Stays empty for other plugin types, whose display column is then blank. Declared after the
    // plugin and the context, so it is destroyed before both.
    std::optional<host::PluginInstance> instance;
    if (id.pluginType == FF_EFFECT || id.pluginType == FF_SOURCE)
        instance.emplace(plugin.instantiate(64, 64));

    std::printf("\n%zu parameters\n", plugin.parameters().size());
    std::printf("%5s  %-20s %-10s %8s  %-15s %s\n", "index", "name", "type", "default", "range", "display");
    bool anyWithoutNumber = false;
    for (const auto& parameter : plugin.parameters()) {
        // The dash stays for a parameter without a range or one that takes no number; limits of 0
        // and 1 give "0 to 1".
        char range[32] = "-";
        if (parameter.range && takesNumber(parameter))
            std::snprintf(range, sizeof range, "%g to %g", parameter.minimum(), parameter.maximum());
        char defaultText[32];
        // Padded to the column's eight characters, so 0.5 becomes "   0.500" and the decimal
        // points line up.
        std::snprintf(defaultText, sizeof defaultText, "%8.3f", parameter.defaultValue);
        std::string shownDefault = defaultText;
        std::string display = instance ? instance->parameterDisplay(parameter.index).value_or("") : "";
        // Replaces both the formatted number and the display text, since neither means anything
        // here; a default text is quoted, and a dash stands for none.
        if (!takesNumber(parameter)) {
            anyWithoutNumber = true;
            shownDefault = parameter.defaultText ? "\"" + printable(*parameter.defaultText, 30) + "\"" : "-";
            display = "(not in sheets or panels)";
        }
        std::printf("%5u  %-20s %-10s %8s  %-15s %s\n", parameter.index, parameter.displayName.c_str(),
                    parameterTypeName(parameter.type).c_str(), shownDefault.c_str(), range, display.c_str());
    }
    if (anyWithoutNumber)
        std::printf(
            "\nParameters that take no number (text, file, buffer) keep the plugin's own value in render, "
            "sheet and preview.\n");
    return kExitOk;
}

void addInfoCommand(CLI::App& app, CommandRun& run) {
    // Shared because the options are bound to these fields by reference: parsing writes into them
    // after this function has returned, and the closure reads them later still.
    auto options = std::make_shared<InfoOptions>();
    auto* command = app.add_subcommand("info", "Show the plugin's identity, capabilities and parameters");
    command->footer(helpExamples({"fractalume info", "fractalume info --plugin other/Effect.so"}));
    command->add_option("--plugin", options->plugin, "FFGL plugin (.so); default: the Fractalume plugin")
        ->type_name("FILE");
    auto gl = std::make_shared<std::string>();
    addGlOption(*command, *gl);
    // `run` is held by reference and `command` as a plain pointer into the app, so the caller's
    // variable must outlive parsing and the app must outlive the call of `run`.
    command->callback([options, gl, command, &run] {
        run = [options, gl, command] {
            options->plugin = pluginOptionValue(*command, options->plugin);
            options->gl = parseGlPlatform(*gl);
            return runInfo(*options);
        };
    });
}

}  // namespace fractalume::tool
