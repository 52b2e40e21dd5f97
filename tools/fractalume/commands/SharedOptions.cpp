#include "tools/fractalume/commands/SharedOptions.h"

#include <CLI/CLI.hpp>

namespace fractalume::tool {

void addPluginOption(CLI::App& command, std::string& plugin) {
    command.add_option("--plugin", plugin, "FFGL effect plugin (.so); default: the Fractalume plugin");
}

void addProfileOption(CLI::App& command, std::string& profile) {
    command.add_option("--profile", profile,
                       "GL context: compat (compatibility profile, the default) or core (4.1 core profile)");
}

void addSettingOption(CLI::App& command, std::vector<std::string>& settings) {
    command.add_option("--set", settings, "NAME=VALUE: a parameter by display name or index")->allow_extra_args(false);
}

}  // namespace fractalume::tool
