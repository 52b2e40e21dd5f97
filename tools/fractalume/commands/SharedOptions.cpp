/*
 * Declares on a subcommand the options that several of them share, so that flag, help text and
 * type name are written once. Each add function binds a variable the caller owns; CLI11 writes to
 * it while parsing, so it has to outlive the parse. The text is stored as typed, and callers
 * convert it afterwards; for --plugin that step is here too.
 */
#include "tools/fractalume/commands/SharedOptions.h"

#include <CLI/CLI.hpp>

#include "tools/fractalume/cli/ArgumentValues.h"

namespace fractalume::tool {

void addPluginOption(CLI::App& command, std::string& plugin) {
    command.add_option("--plugin", plugin, "FFGL effect plugin (.so); default: the Fractalume plugin")
        ->type_name("FILE");
}

std::string pluginOptionValue(const CLI::App& command, const std::string& plugin) {
    // Counting tells an absent option from one given with an empty value, which still goes to
    // parsePluginFile. addPluginOption must have run on this command: CLI11 throws when asked to
    // count an option it does not know.
    if (command.count("--plugin") == 0)
        return "";
    return parsePluginFile(plugin, "--plugin",
                           "give the plugin's path, or leave --plugin out for the Fractalume plugin");
}

void addProfileOption(CLI::App& command, std::string& profile) {
    command
        .add_option("--profile", profile,
                    "GL context: compat (compatibility profile, the default) or core (4.1 core profile)")
        ->type_name("compat|core");
}

void addGlOption(CLI::App& command, std::string& platform) {
    command
        .add_option("--gl", platform,
                    "where the GL context comes from: egl (headless: no display, the default) or glx (the X "
                    "display, or a private Xvfb when there is none); without it, $FRACTALUME_GL")
        ->type_name("egl|glx");
}

void addFitOption(CLI::App& command, std::string& fit) {
    command
        .add_option("--fit", fit,
                    "how an input of another shape fills the output: contain (whole, black bars; the "
                    "default), cover (filled, edges cut) or stretch")
        ->type_name("MODE");
}

void addSettingOption(CLI::App& command, std::vector<std::string>& settings) {
    // A vector option in CLI11 would otherwise also take the arguments that follow it; this way
    // each --set takes one value and repeats append.
    command.add_option("--set", settings, "NAME=VALUE: a parameter by display name or index")
        ->allow_extra_args(false)
        ->type_name("NAME=VALUE");
}

}  // namespace fractalume::tool
